#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/picture/picture.h"
#include "platform/cp866.h"
#include "platform/fonts.h"
#include "test_host.h"

namespace {

struct GraphicsTest : ::testing::Test {
  TestPc t;
  Pc& pc = t.pc;
  void SetUp() override { GraphOpen(pc); }

  int Count(int colour) const {
    int n = 0;
    for (auto v : pc.display.pixels) n += v == colour;
    return n;
  }
  // The pixels of one row from x1 to x2 as "#" (colour) and "." (anything else).
  std::string Row(int y, int x1, int x2, int colour = 15) const {
    std::string s;
    for (int x = x1; x <= x2; ++x) s += GetPixel(pc, x, y) == colour ? '#' : '.';
    return s;
  }
};

TEST_F(GraphicsTest, OpenSetsTheDefaults) {
  PutPixel(pc, 5, 5, 3);
  SetColour(pc, 4);
  SetRgbPalette(pc, 1, 0, 0, 50);
  SetBkColour(pc, 1);
  GraphClose(pc);
  EXPECT_EQ(pc.display.mode, Display::Mode::Text);
  EXPECT_FALSE(pc.graphics.open);
  EXPECT_EQ(pc.display.palette[1].b, kDefaultPalette[1].b);

  GraphOpen(pc);
  EXPECT_EQ(pc.display.mode, Display::Mode::Graphics);
  EXPECT_TRUE(pc.graphics.open);
  EXPECT_EQ(GetPixel(pc, 5, 5), 0);
  EXPECT_EQ(pc.display.background, 0);
  EXPECT_EQ(pc.graphics.colour, 15);
  EXPECT_EQ(pc.graphics.fillPattern, 1);
  EXPECT_EQ(pc.graphics.fillColour, 15);
  EXPECT_EQ(pc.graphics.lineStyle, 0);
  EXPECT_EQ(pc.graphics.textSize, 1);
  EXPECT_EQ(pc.display.palette[1].b, 42);
}

TEST_F(GraphicsTest, TextMemoryIsUntouchedByGraphics) {
  auto before = pc.display.colourText;
  Bar(pc, 0, 0, 639, 479);
  OutTextXY(pc, 0, 0, "Text"_cp);
  ClearDevice(pc);
  GraphClose(pc);
  EXPECT_EQ(pc.display.colourText, before);
}

TEST_F(GraphicsTest, LinesIncludeBothEndPoints) {
  struct Case {
    int x1, y1, x2, y2, pixels;
  };
  for (Case c : {Case{10, 20, 30, 20, 21}, Case{30, 20, 10, 20, 21}, Case{50, 10, 50, 30, 21},
                 Case{50, 30, 50, 10, 21}, Case{0, 0, 9, 9, 10}, Case{100, 100, 100, 100, 1},
                 Case{200, 100, 210, 104, 11}, Case{210, 104, 200, 100, 11}, Case{300, 100, 302, 110, 11}}) {
    ClearDevice(pc);
    Line(pc, c.x1, c.y1, c.x2, c.y2);
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    EXPECT_EQ(GetPixel(pc, c.x1, c.y1), 15);
    EXPECT_EQ(GetPixel(pc, c.x2, c.y2), 15);
    EXPECT_EQ(Count(15), c.pixels);  // one pixel per step of the long axis
  }
}

// A steep trace segment two columns wide: each pixel lies nearest the ideal
// line, so the columns share the rows 3, 5, 3 and the segment looks even.
TEST_F(GraphicsTest, SteepSegmentStaysNearestTheIdealLine) {
  Line(pc, 24, 100, 26, 110);
  std::string columns;
  for (int y = 100; y <= 110; ++y)
    for (int x = 24; x <= 26; ++x)
      if (GetPixel(pc, x, y) == 15) columns += static_cast<char>('0' + x - 24);
  EXPECT_EQ(columns, "00011111222");
}

TEST_F(GraphicsTest, LineIsOnePixelWideWhateverTheThicknessAndUsesTheDrawingColour) {
  SetLineStyle(pc, 0, 0, 3);
  SetColour(pc, 4);
  Line(pc, 20, 100, 50, 100);
  EXPECT_EQ(Count(4), 31);
  EXPECT_EQ(GetPixel(pc, 30, 99), 0);
  EXPECT_EQ(GetPixel(pc, 30, 101), 0);
}

TEST_F(GraphicsTest, DottedLinesAreTwoOnTwoOffFromTheirStart) {
  SetLineStyle(pc, 1, 0, 1);
  Line(pc, 50, 110, 61, 110);
  EXPECT_EQ(Row(110, 50, 61), "##..##..##..");
  // Counted from the start, so the same line drawn backwards is in phase
  // with its own first pixel.
  Line(pc, 71, 120, 60, 120);
  EXPECT_EQ(Row(120, 60, 71), "..##..##..##");
  Line(pc, 90, 138, 90, 145);
  std::string column;
  for (int y = 138; y <= 145; ++y) column += GetPixel(pc, 90, y) == 15 ? '#' : '.';
  EXPECT_EQ(column, "##..##..");

  SetLineStyle(pc, 0, 0, 1);
  Line(pc, 50, 130, 55, 130);
  EXPECT_EQ(Row(130, 50, 55), "######");
}

TEST_F(GraphicsTest, LinesAreClippedAndNeverReachOutside) {
  Line(pc, -10, 200, 5, 200);
  EXPECT_EQ(Row(200, 0, 6), "######.");
  Line(pc, 630, 300, 700, 300);
  EXPECT_EQ(Row(300, 629, 639), ".##########");
  // A clipped line keeps the pixels the whole line would have.
  ClearDevice(pc);
  Line(pc, -100, -50, 300, 150);
  std::vector<int> clipped(pc.display.pixels.begin(), pc.display.pixels.end());
  ClearDevice(pc);
  Line(pc, 0, 0, 300, 150);
  EXPECT_EQ(std::vector<int>(pc.display.pixels.begin(), pc.display.pixels.end()), clipped);

  const int far = 2'000'000'000;
  for (auto [x1, y1, x2, y2] : {std::array{-far, -far, far, far}, std::array{far, -far, -far, far},
                                std::array{-far, 240, far, 240}, std::array{320, far, 320, -far},
                                std::array{far, far, far, far}, std::array{-1, -1, -1, 500}}) {
    Line(pc, x1, y1, x2, y2);
    Bar(pc, x1, y1, x2, y2);
    OutTextXY(pc, x1, y1, "AB"_cp);
    PutPixel(pc, x1, y1, 15);
    EXPECT_EQ(GetPixel(pc, x1, y1), (x1 >= 0 && x1 < 640 && y1 >= 0 && y1 < 480) ? 15 : 0);
  }
  EXPECT_EQ(GetPixel(pc, 320, 240), 15);
}

TEST_F(GraphicsTest, BarFillsCornersIncludedInTheFillColour) {
  SetFillStyle(pc, 1, 7);
  Bar(pc, 30, 20, 10, 10);  // corners in either order
  EXPECT_EQ(Count(7), 21 * 11);
  EXPECT_EQ(GetPixel(pc, 10, 10), 7);
  EXPECT_EQ(GetPixel(pc, 30, 20), 7);
  EXPECT_EQ(GetPixel(pc, 31, 20), 0);
  EXPECT_EQ(GetPixel(pc, 30, 21), 0);
  Bar(pc, 630, 470, 700, 500);
  EXPECT_EQ(GetPixel(pc, 639, 479), 7);
}

TEST_F(GraphicsTest, ClearKeepsFillSettings) {
  SetFillStyle(pc, 1, 7);
  Bar(pc, 0, 0, 9, 9);
  ClearDevice(pc);
  EXPECT_EQ(Count(0), 640 * 480);
  Bar(pc, 0, 0, 9, 9);
  EXPECT_EQ(Count(7), 100);
}

// The frame of a panel as the measurement screens draw it.
TEST_F(GraphicsTest, RaisedFrameCornersComeOutAsTheToolkitNeeds) {
  SetColour(pc, 8);
  for (int n = 0; n < 2; ++n) {
    Line(pc, 10 - n, 155 + n, 410 + n, 155 + n);
    Line(pc, 410 + n, 10 - n, 410 + n, 155 + n);
  }
  SetColour(pc, 15);
  for (int n = 0; n < 2; ++n) {
    Line(pc, 10 - n, 10 - n, 10 - n, 155 + n);
    Line(pc, 10 - n, 10 - n, 410 + n, 10 - n);
  }
  EXPECT_EQ(GetPixel(pc, 410, 10), 15);
  EXPECT_EQ(GetPixel(pc, 10, 155), 15);
  EXPECT_EQ(GetPixel(pc, 410, 155), 8);
  EXPECT_EQ(GetPixel(pc, 411, 156), 8);
  EXPECT_EQ(GetPixel(pc, 9, 9), 15);
  EXPECT_EQ(GetPixel(pc, 9, 156), 15);
}

TEST_F(GraphicsTest, TextIsTransparentAndUsesTheFont) {
  SetFillStyle(pc, 1, 7);
  Bar(pc, 0, 0, 100, 20);
  SetColour(pc, 4);
  OutTextXY(pc, 10, 5, "Ж "_cp);
  const std::uint8_t* glyph = kFont8x8[static_cast<unsigned char>("Ж"_cp[0])];
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col)
      EXPECT_EQ(GetPixel(pc, 10 + col, 5 + row), (glyph[row] & (0x80 >> col)) ? 4 : 7) << row << "," << col;
  // The blank erases nothing.
  for (int y = 5; y < 13; ++y) EXPECT_EQ(Row(y, 18, 25, 7), "########");
}

TEST_F(GraphicsTest, TextStopsAtCodeZeroAndSkipsCharactersThatDoNotFit) {
  const std::string_view text("AB\0C", 4);
  OutTextXY(pc, 0, 0, text);
  int inCells[3] = {0, 0, 0};
  for (int x = 0; x < 24; ++x)
    for (int y = 0; y < 8; ++y) inCells[x / 8] += GetPixel(pc, x, y) == 15;
  EXPECT_GT(inCells[0], 0);
  EXPECT_GT(inCells[1], 0);
  EXPECT_EQ(inCells[2], 0);

  // At x = 628 "A" fits whole (628..635), "B" would need 636..643: not drawn.
  ClearDevice(pc);
  OutTextXY(pc, 628, 100, "AB"_cp);
  int a = 0, rest = 0;
  for (int x = 620; x < 640; ++x)
    for (int y = 100; y < 108; ++y) (x < 636 ? a : rest) += GetPixel(pc, x, y) == 15;
  EXPECT_GT(a, 0);
  EXPECT_EQ(rest, 0);

  // Partly above, left of or below the screen: nothing at all.
  ClearDevice(pc);
  OutTextXY(pc, 100, -1, "AAAA"_cp);
  OutTextXY(pc, -4, 200, "A"_cp);
  OutTextXY(pc, 100, 473, "AAAA"_cp);
  EXPECT_EQ(Count(15), 0);
  // A character left of the screen still takes its place: the next one shows.
  OutTextXY(pc, -4, 200, "AA"_cp);
  EXPECT_GT(Count(15), 0);
  for (int y = 200; y < 208; ++y) EXPECT_EQ(Row(y, 0, 3), "....");
}

TEST_F(GraphicsTest, SizeTwoDoublesEveryFontPixel) {
  SetTextStyle(pc, 0, 0, 2);
  OutTextXY(pc, 100, 100, "RA"_cp);
  const std::uint8_t* glyph = kFont8x8['R'];
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(GetPixel(pc, 100 + x, 100 + y), (glyph[y / 2] & (0x80 >> (x / 2))) ? 15 : 0) << x << "," << y;
  // The second character starts 16 pixels on.
  const std::uint8_t* a = kFont8x8['A'];
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(GetPixel(pc, 116 + x, 100 + y), (a[y / 2] & (0x80 >> (x / 2))) ? 15 : 0);
  // A size-2 character needs 16 pixels to fit.
  ClearDevice(pc);
  OutTextXY(pc, 630, 0, "A"_cp);
  OutTextXY(pc, 0, 470, "A"_cp);
  EXPECT_EQ(Count(15), 0);
}

TEST(ImageSize, FollowsTheFormula) {
  EXPECT_EQ(ImageSize(0, 0, 1, 20), 90u);
  EXPECT_EQ(ImageSize(0, 0, 20, 1), 30u);
  EXPECT_EQ(ImageSize(0, 0, 0, 0), 10u);
  EXPECT_EQ(ImageSize(0, 0, 7, 0), 10u);
  EXPECT_EQ(ImageSize(0, 0, 8, 0), 14u);
  EXPECT_EQ(ImageSize(0, 0, 639, 479), 6u + 4 * 80 * 480);
}

TEST_F(GraphicsTest, ImagePutBackWithAnd) {
  // A 2 x 21 cursor column over a coloured background, as the interval
  // cursor does it: save, draw white, put back.
  SetFillStyle(pc, 1, 7);
  Bar(pc, 100, 100, 101, 120);
  PutPixel(pc, 100, 110, 4);
  auto before = pc.display.pixels;
  std::vector<std::uint8_t> buffer(ImageSize(0, 0, 1, 20));
  GetImage(pc, 100, 100, 101, 120, buffer);
  SetColour(pc, 15);
  Line(pc, 100, 100, 100, 120);
  Line(pc, 101, 100, 101, 120);
  PutImageAnd(pc, 100, 100, buffer);
  EXPECT_EQ(pc.display.pixels, before);

  // Each screen pixel becomes screen AND saved.
  Bar(pc, 300, 300, 320, 301);  // 7
  std::vector<std::uint8_t> image(ImageSize(0, 0, 20, 1));
  GetImage(pc, 300, 300, 320, 301, image);
  SetFillStyle(pc, 1, 12);
  Bar(pc, 300, 300, 320, 301);
  PutImageAnd(pc, 300, 300, image);
  EXPECT_EQ(GetPixel(pc, 300, 300), 12 & 7);
  EXPECT_EQ(GetPixel(pc, 320, 301), 12 & 7);
  EXPECT_EQ(GetPixel(pc, 321, 301), 0);
}

TEST_F(GraphicsTest, ImagePutEdgeRules) {
  std::vector<std::uint8_t> black(ImageSize(0, 0, 1, 20));
  GetImage(pc, 0, 0, 1, 20, black);  // all 0
  auto putOnWhite = [&](int x, int y) {
    SetFillStyle(pc, 1, 15);
    Bar(pc, 0, 0, 639, 479);
    PutImageAnd(pc, x, y, black);
    return Count(0);
  };
  EXPECT_EQ(putOnWhite(0, 0), 42);
  EXPECT_EQ(putOnWhite(638, 459), 42);
  EXPECT_EQ(putOnWhite(-1, 100), 0);   // crosses the left edge
  EXPECT_EQ(putOnWhite(639, 100), 0);  // crosses the right edge
  EXPECT_EQ(putOnWhite(100, -1), 0);   // starts above the top
  EXPECT_EQ(putOnWhite(100, 470), 20); // cut at the bottom: rows 470..479
  EXPECT_EQ(putOnWhite(100, 480), 0);
  EXPECT_EQ(putOnWhite(2'000'000'000, 2'000'000'000), 0);
}

TEST_F(GraphicsTest, ImagesReachingOffTheScreenDoNoHarm) {
  // A screen of every colour, so that a pixel an image changes shows.
  for (int y = 0; y < kGraphHeight; ++y)
    for (int x = 0; x < kGraphWidth; ++x) PutPixel(pc, x, y, (x + 3 * y) % 16);
  const auto before = pc.display.pixels;
  // The pixels outside the rectangle (x1, y1)-(x2, y2) that are not what they were.
  auto changedOutside = [&](int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = 0; y < kGraphHeight; ++y)
      for (int x = 0; x < kGraphWidth; ++x) {
        const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
        const auto at = static_cast<std::size_t>(y * kGraphWidth + x);
        n += !inside && pc.display.pixels[at] != before[at];
      }
    return n;
  };

  // A mark saved at column -1, drawn and put back, as the measuring cursors
  // may do before the first step: the screen stays as it was.
  std::vector<std::uint8_t> buffer(ImageSize(0, 0, 1, 20));
  GetImage(pc, -1, 470, 0, 490, buffer);
  Line(pc, -1, 470, -1, 490);
  PutImageAnd(pc, -1, 470, buffer);
  EXPECT_EQ(changedOutside(0, 0, -1, -1), 0);
  // Buffers too small for the rectangle, and junk headers, change nothing.
  std::vector<std::uint8_t> tiny(8, 0xFF);
  GetImage(pc, 0, 0, 639, 479, tiny);
  PutImageAnd(pc, 0, 0, tiny);
  std::vector<std::uint8_t> junk(20, 0xFF);
  PutImageAnd(pc, 0, 0, junk);
  std::vector<std::uint8_t> none;
  GetImage(pc, 0, 0, 1, 1, none);
  PutImageAnd(pc, 0, 0, none);
  EXPECT_EQ(changedOutside(0, 0, -1, -1), 0);
  // A rectangle too wide to save leaves the buffer with the mark's image
  // (2 x 21, its left column off the screen): put at the corner, it changes
  // only its own rectangle, the off-screen column ANDing as 0.
  GetImage(pc, -2'000'000'000, -2'000'000'000, 2'000'000'000, 2'000'000'000, buffer);
  PutImageAnd(pc, 0, 0, buffer);
  EXPECT_EQ(changedOutside(0, 0, 1, 20), 0);
  for (int y = 0; y <= 20; ++y) EXPECT_EQ(GetPixel(pc, 0, y), 0) << y;
}

TEST_F(GraphicsTest, ValuesZeroAndOneBothShowDarkBlue) {
  SetRgbPalette(pc, 1, 0, 0, 50);
  SetBkColour(pc, 1);
  PutPixel(pc, 1, 0, 1);
  PutPixel(pc, 2, 0, 4);
  Picture picture;
  RenderPicture(pc.display, true, true, picture);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  EXPECT_EQ(picture.index[0], 0);
  EXPECT_EQ(picture.index[1], 1);
  EXPECT_EQ(picture.index[2], 4);
  const Rgb8 c0 = picture.palette[0], c1 = picture.palette[1];
  EXPECT_EQ(c0.r, 0);
  EXPECT_EQ(c0.g, 0);
  EXPECT_EQ(c0.b, 202);  // 50 on the 0-63 scale
  EXPECT_EQ(c1.r, c0.r);
  EXPECT_EQ(c1.g, c0.g);
  EXPECT_EQ(c1.b, c0.b);
  EXPECT_EQ(picture.palette[4].r, 170);
}

TEST_F(GraphicsTest, VisibleChangesAreCounted) {
  auto v = pc.display.version;
  Line(pc, 0, 0, 10, 10);
  EXPECT_GT(pc.display.version, v);
  v = pc.display.version;
  SetBkColour(pc, 1);
  EXPECT_GT(pc.display.version, v);
  v = pc.display.version;
  SetRgbPalette(pc, 1, 0, 0, 50);
  EXPECT_GT(pc.display.version, v);
}

}  // namespace
