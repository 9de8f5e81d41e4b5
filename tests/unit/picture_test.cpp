/*
 * Checks how RenderPicture turns a Display, in text or graphics mode, into a Picture of palette
 * indices, and how WritePng stores one. The text tests put characters on a blanked screen, render
 * it and compare pixels with the font's bits. The blink and cursor phases are passed in as flags,
 * so no test waits on a clock. The PNG test reads its file back through libpng directly rather
 * than through the program's own code.
 */
#include "host/picture/picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/display.h"
#include "platform/fonts.h"

namespace {

// Each test gets a fresh screen of spaces with attribute 0x07, light grey on black, and renders it
// into pic.
struct TextPicture : ::testing::Test {
  Display d;
  Picture pic;
  void SetUp() override {
    for (int i = 0; i < kTextBytes; i += 2) {
      d.colourText[i] = ' ';
      d.colourText[i + 1] = 0x07;
    }
    d.cursorStart = 0x20;  // hidden unless a test shows it
  }
  void Put(int col, int row, std::uint8_t code, std::uint8_t attr) {
    // Two bytes a cell, the character and then its attribute: with 80 columns, cell 79, 24 lies at
    // (24 * 80 + 79) * 2 = 3998, its attribute at 3999.
    d.colourText[(row * kTextCols + col) * 2] = code;
    d.colourText[(row * kTextCols + col) * 2 + 1] = attr;
  }
  // Reads pic as last rendered, so RenderPicture has to run first.
  int At(int x, int y) const { return pic.index[static_cast<std::size_t>(y) * pic.width + x]; }
  // Each pixel of a cell as the glyph says, in fg where set and bg elsewhere.
  void ExpectCell(int col, int row, std::uint8_t code, int fg, int bg) {
    // The glyph row's top bit is its leftmost pixel. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(At(col * 8 + x, row * 16 + y), (kFont8x16[code][y] & (0x80 >> x)) ? fg : bg)
            << "cell " << col << "," << row << " pixel " << x << "," << y;
  }
};

// The low four attribute bits are the foreground and the next three the background: 0xCA gives 10
// on 4, not 10 on 12.
TEST_F(TextPicture, CellsShowTheirGlyphInTheirColours) {
  Put(0, 0, 'A', 0x1E);       // yellow on blue
  Put(79, 24, 0xCD, 0x2F);    // white on green, last cell
  Put(40, 12, 0x9F, 0xCA);    // light green on red with blink
  RenderPicture(d, true, true, pic);
  ASSERT_EQ(pic.width, 640);
  ASSERT_EQ(pic.height, 400);
  ASSERT_EQ(pic.index.size(), 640u * 400);
  ExpectCell(0, 0, 'A', 14, 1);
  ExpectCell(79, 24, 0xCD, 15, 2);
  ExpectCell(40, 12, 0x9F, 10, 4);  // background bit 3 is the blink bit
  ExpectCell(1, 0, ' ', 7, 0);
  EXPECT_EQ(pic.palette[14].r, 255);
  EXPECT_EQ(pic.palette[14].g, 255);
  EXPECT_EQ(pic.palette[14].b, 85);
  EXPECT_EQ(pic.palette[1].b, 170);
}

// The first flag is the blink phase. 0x9E is 0x1E with the blink bit set, so only the first X
// vanishes while its neighbour stays.
TEST_F(TextPicture, BlinkingCellsShowOnlyTheirBackgroundInTheOffPhase) {
  Put(3, 2, 'X', 0x9E);
  Put(4, 2, 'X', 0x1E);
  RenderPicture(d, false, true, pic);
  ExpectCell(3, 2, ' ', 14, 1);
  ExpectCell(4, 2, 'X', 14, 1);
  RenderPicture(d, true, true, pic);
  ExpectCell(3, 2, 'X', 14, 1);
}

TEST_F(TextPicture, CursorCoversItsScanLinesInTheForeground) {
  Put(9, 4, ' ', 0x1E);
  d.cursorCol = 10;
  d.cursorRow = 5;
  d.cursorStart = 6;
  d.cursorEnd = 7;
  RenderPicture(d, true, true, pic);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(At(72 + x, 64 + y), y >= 12 ? 14 : 1) << x << "," << y;
  // Off in this phase, or hidden by the shape's bit 5: background only.
  RenderPicture(d, true, false, pic);
  // Row 79 is the cell's last, which the cursor covered in the render above.
  EXPECT_EQ(At(72, 79), 1);
  d.cursorStart = 0x26;
  RenderPicture(d, true, true, pic);
  EXPECT_EQ(At(72, 79), 1);
  // A full block cursor, and one whose start lies after its end (not shown).
  d.cursorStart = 0;
  RenderPicture(d, true, true, pic);
  // The end is still 7, so the cursor now reaches up to the cell's top row, 64.
  EXPECT_EQ(At(72, 64), 14);
  d.cursorStart = 7;
  d.cursorEnd = 6;
  RenderPicture(d, true, true, pic);
  EXPECT_EQ(At(72, 79), 1);
}

TEST_F(TextPicture, SwitchingModesReusesThePicture) {
  RenderPicture(d, true, true, pic);
  d.mode = Display::Mode::Graphics;
  // The last pixel of the 640 by 480 screen; the index has to grow to 480 rows and shrink back to
  // 400.
  d.pixels[639 + 479 * 640] = 9;
  RenderPicture(d, true, true, pic);
  EXPECT_EQ(pic.height, 480);
  EXPECT_EQ(pic.index.size(), 640u * 480);
  EXPECT_EQ(At(639, 479), 9);
  d.mode = Display::Mode::Text;
  RenderPicture(d, true, true, pic);
  EXPECT_EQ(pic.index.size(), 640u * 400);
}

struct ReadBack {
  int width = 0, height = 0, colourType = -1, bitDepth = 0;
  std::vector<png_color> palette;
  std::vector<std::vector<std::uint8_t>> rows;
};

// Gives false when the file does not open or when libpng reports an error, which jumps back to the
// setjmp; both ways out after opening close the file.
bool ReadPng(const std::string& path, ReadBack& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.colourType = png_get_color_type(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  png_colorp pal = nullptr;
  int n = 0;
  // Without a palette in the file, pal and n keep null and 0 and the list comes out empty.
  png_get_PLTE(png, info, &pal, &n);
  out.palette.assign(pal, pal + n);
  png_bytepp rows = png_get_rows(png, info);
  // The rows belong to libpng's structs, so they are copied before those are destroyed. One byte a
  // pixel is assumed, as in an 8-bit palette picture.
  for (int y = 0; y < out.height; ++y) out.rows.emplace_back(rows[y], rows[y] + out.width);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

TEST(WritePng, WritesAnIndexedPictureThatReadsBack) {
  Display d;
  d.mode = Display::Mode::Graphics;
  d.palette[1] = {0, 0, 50};
  // Colour 0 is now shown through palette entry 1, while the pixels keep index 0.
  d.background = 1;
  d.pixels[5 + 7 * 640] = 12;
  Picture pic;
  RenderPicture(d, true, true, pic);
  // The process number keeps runs at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("velmor_png_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "shot.png").string();
  ASSERT_TRUE(WritePng(path, pic));
  // Over an existing file too, leaving no temporary behind.
  ASSERT_TRUE(WritePng(path, pic));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

  ReadBack r;
  ASSERT_TRUE(ReadPng(path, r));
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, 480);
  EXPECT_EQ(r.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(r.bitDepth, 8);
  ASSERT_EQ(r.palette.size(), 16u);
  // 50 on the VGA's scale of 0 to 63 is 50 * 255 / 63, about 202.4, stored as 202.
  EXPECT_EQ(r.palette[0].blue, 202);
  EXPECT_EQ(r.palette[12].red, 255);
  EXPECT_EQ(r.palette[12].green, 85);
  EXPECT_EQ(r.rows[7][5], 12);
  EXPECT_EQ(r.rows[7][6], 0);

  // A missing directory is not created, and a picture without pixels must leave no file behind.
  EXPECT_FALSE(WritePng((dir / "missing" / "shot.png").string(), pic));
  Picture empty;
  EXPECT_FALSE(WritePng((dir / "empty.png").string(), empty));
  EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));
  std::filesystem::remove_all(dir);
}

}  // namespace
