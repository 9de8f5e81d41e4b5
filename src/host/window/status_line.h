// The readout's status line under the window's picture: UTF-8 text drawn
// with the workstation's own 8 x 16 font, scaled by a whole factor, in as
// many rows as the strip holds, words wrapped and the rest cut.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// The font's scale in a window of this height: one font pixel a window
// pixel below 2000 rows, two above; the strip holds two rows of text.
int StatusLineScale(int windowHeight);
inline constexpr int kStatusRows = 2;
inline int StatusLineHeight(int windowHeight) { return kStatusRows * 16 * StatusLineScale(windowHeight); }

// Draws the text over the width x height strip of XRGB8888 pixels at top
// (pitch in pixels): light grey on black, characters the font lacks as "?".
void DrawStatusLine(std::string_view utf8, int scale, std::uint32_t* top, std::size_t pitch, int width, int height);
