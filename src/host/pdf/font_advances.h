// A font's advance widths by character, read from its file at build time
// (tools/font_advances.cpp), for measuring text where cairo is not: the
// sum of the glyphs' advances, unhinted and unkerned, is the width cairo
// gives the same text on a PDF surface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

struct FontAdvance {
  std::uint16_t code;     // the character's, all below U+10000
  std::uint16_t advance;  // in font units
};

struct FontAdvances {
  int unitsPerEm;
  std::uint16_t missing;       // the advance of a character the font lacks
  const FontAdvance* byCode;   // sorted by code
  std::size_t count;
  // The UTF-8 text's width in ems.
  double Ems(std::string_view utf8) const;
};

// DejaVu Sans and DejaVu Sans Bold, the report's fonts.
extern const FontAdvances kDejaVuSans, kDejaVuSansBold;
