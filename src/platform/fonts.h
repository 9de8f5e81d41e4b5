// The text font (8 x 16) and the graphics font (8 x 8), indexed by code page
// 866 code, one byte per glyph row, most significant bit leftmost. Made at
// build time from the console font package.
#pragma once
#include <cstdint>

extern const std::uint8_t kFont8x16[256][16];
extern const std::uint8_t kFont8x8[256][8];
