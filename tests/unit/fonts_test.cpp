#include "platform/fonts.h"

#include <gtest/gtest.h>

namespace {

template <int N>
bool Blank(const std::uint8_t (&glyph)[N]) {
  for (auto row : glyph)
    if (row) return false;
  return true;
}

// Every character the program can show has a shape in both fonts: Latin,
// Cyrillic, box drawing and the signs of the upper half. Code 255 is the
// non-breaking space and stays blank like the space.
TEST(Fonts, EveryPrintableCharacterHasAGlyph) {
  for (int code = 33; code <= 254; ++code) {
    EXPECT_FALSE(Blank(kFont8x16[code])) << "8x16 code " << code;
    EXPECT_FALSE(Blank(kFont8x8[code])) << "8x8 code " << code;
  }
  EXPECT_TRUE(Blank(kFont8x16[32]));
  EXPECT_TRUE(Blank(kFont8x8[32]));
  EXPECT_TRUE(Blank(kFont8x8[255]));
}

// The double horizontal line joins its neighbours: it runs to both edges of
// the cell, as the box borders need.
TEST(Fonts, BoxDrawingReachesTheCellEdges) {
  bool full16 = false, full8 = false;
  for (auto row : kFont8x16[0xCD]) full16 |= row == 0xFF;
  for (auto row : kFont8x8[0xCD]) full8 |= row == 0xFF;
  EXPECT_TRUE(full16);
  EXPECT_TRUE(full8);
  // Full block fills the whole cell.
  for (auto row : kFont8x16[0xDB]) EXPECT_EQ(row, 0xFF);
}

// Look-alike letters of the two alphabets may share a shape, but letters
// that differ must differ: the tables are not shifted or mixed up.
TEST(Fonts, CyrillicIsNotLatin) {
  auto same = [](const std::uint8_t* a, const std::uint8_t* b, int n) {
    for (int i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  };
  EXPECT_TRUE(same(kFont8x16[0x80], kFont8x16['A'], 16));  // А looks like A
  EXPECT_FALSE(same(kFont8x16[0x81], kFont8x16['B'], 16)); // Б is not B
  EXPECT_FALSE(same(kFont8x8[0x86], kFont8x8[0x87], 8));   // Ж, З
}

}  // namespace
