#include "host/picture/frame_diff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/display.h"

namespace {

Picture Blank(int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  p.index.assign(static_cast<std::size_t>(width) * height, 0);
  return p;
}

struct Pixel {
  int x, y;
};

struct BandCase {
  const char* what;
  std::vector<Pixel> changed;
  std::vector<PixelRect> bands;
};

TEST(AppendChangedBands, OneBandPerRunOfChangedRowsAsWideAsItsWidestChange) {
  const BandCase cases[] = {
      {"nothing", {}, {}},
      {"one pixel", {{3, 2}}, {{3, 2, 1, 1}}},
      {"the picture's corners", {{0, 0}, {9, 5}}, {{0, 0, 1, 1}, {9, 5, 1, 1}}},
      {"a row's two ends", {{1, 4}, {8, 4}}, {{1, 4, 8, 1}}},
      {"adjoining rows widen one band", {{5, 1}, {2, 2}, {6, 3}}, {{2, 1, 5, 3}}},
      {"a row between parts them", {{4, 0}, {4, 2}}, {{4, 0, 1, 1}, {4, 2, 1, 1}}},
  };
  for (const BandCase& c : cases) {
    const Picture before = Blank(10, 6);
    Picture after = before;
    for (Pixel p : c.changed) after.index[static_cast<std::size_t>(p.y) * 10 + p.x] = 7;
    std::vector<PixelRect> out{{99, 99, 1, 1}};  // what was there stays
    AppendChangedBands(before, after, out);
    ASSERT_EQ(out.size(), c.bands.size() + 1) << c.what;
    EXPECT_TRUE(out[0] == (PixelRect{99, 99, 1, 1})) << c.what;
    for (std::size_t i = 0; i < c.bands.size(); ++i)
      EXPECT_TRUE(out[i + 1] == c.bands[i]) << c.what << ": band " << i << " is " << out[i + 1].x << ","
                                            << out[i + 1].y << " " << out[i + 1].w << "x" << out[i + 1].h;
  }
}

// A front-end that copies only the changed rectangles onto what it shows
// must end up with the picture drawn whole, whatever changed.
struct Mirror : ::testing::Test {
  Display d;
  FrameDiff diff;
  Picture mirror;
  int rectsLastTime = 0;

  void SetUp() override {
    for (int i = 0; i < kTextBytes; i += 2) {
      d.colourText[i] = 'a' + i % 26;
      d.colourText[i + 1] = 0x07;
    }
    d.cursorCol = 10;
    d.cursorRow = 5;
    d.cursorStart = 6;
    d.cursorEnd = 7;
  }
  void Show(BlinkPhases phases) {
    diff.Update(d, phases);
    const Picture& shown = diff.Shown();
    rectsLastTime = 0;
    if (diff.Whole()) {
      mirror = shown;
    } else {
      for (const PixelRect& r : diff.Changed()) {
        ++rectsLastTime;
        for (int y = r.y; y < r.y + r.h; ++y)
          for (int x = r.x; x < r.x + r.w; ++x)
            mirror.index[static_cast<std::size_t>(y) * shown.width + x] = shown.index[static_cast<std::size_t>(y) * shown.width + x];
      }
    }
    Picture whole;
    RenderPicture(d, phases.chars, phases.cursor, whole);
    ASSERT_EQ(mirror.width, whole.width);
    ASSERT_EQ(mirror.height, whole.height);
    ASSERT_TRUE(mirror.index == whole.index);
    ASSERT_EQ(std::memcmp(mirror.palette.data(), whole.palette.data(), sizeof whole.palette), 0);
  }
};

TEST_F(Mirror, ABlinkRedrawsOnlyTheCellsItTurns) {
  d.colourText[2 * (3 * kTextCols + 70) + 1] = 0x8E;  // a blinking cell on row 4, column 71
  Show({true, true});
  EXPECT_TRUE(diff.Whole());
  Show({true, true});
  EXPECT_FALSE(diff.Whole());
  EXPECT_TRUE(diff.Changed().empty());
  Show({true, false});
  ASSERT_EQ(diff.Changed().size(), 1u);
  EXPECT_TRUE(diff.Changed()[0] == (PixelRect{72, 64, 8, 16}));
  Show({false, false});
  ASSERT_EQ(diff.Changed().size(), 1u);
  EXPECT_TRUE(diff.Changed()[0] == (PixelRect{560, 48, 8, 16}));
  Show({true, true});
  EXPECT_EQ(diff.Changed().size(), 2u);
}

TEST_F(Mirror, ChangesOfTheScreenAndOfTheModeEndInTheWholePicture) {
  Show({true, true});
  d.colourText[2 * (24 * kTextCols + 79)] = '#';  // the last cell
  Touch(d);
  Show({true, false});  // and the cursor turned with it
  EXPECT_EQ(rectsLastTime, 2);
  d.cursorCol = 1;
  d.cursorRow = 1;
  Touch(d);
  Show({true, true});

  d.mode = Display::Mode::Graphics;
  Touch(d);
  Show({true, true});
  EXPECT_TRUE(diff.Whole());
  d.pixels[479 * kGraphWidth + 639] = 12;
  d.pixels[100 * kGraphWidth + 5] = 3;
  Touch(d);
  Show({true, true});
  EXPECT_EQ(rectsLastTime, 2);
  d.palette[2] = {63, 0, 0};
  Touch(d);
  Show({true, true});
  EXPECT_TRUE(diff.Whole());

  d.mode = Display::Mode::Text;
  Touch(d);
  Show({true, true});
  EXPECT_TRUE(diff.Whole());
}

}  // namespace
