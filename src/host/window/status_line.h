// The readout's status line under the window's picture: UTF-8 text drawn
// with the workstation's own 8 x 16 font, scaled by a whole factor, words
// wrapped into as many rows as the text needs, so that nothing is cut.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The font's scale in a window of this height: one font pixel a window
// pixel below 2000 rows, two above.
int StatusLineScale(int windowHeight);
// The strip holds at least two rows of text, more when the text needs them.
inline constexpr int kStatusRows = 2;

// The text in code page 866, cut into rows of at most `columns` characters,
// broken after a blank where one is near; every character of it is in one
// of the rows, in order.
std::vector<std::string> StatusRows(std::string_view utf8, int columns);
// The characters a row holds in a strip this wide, half a character of
// margin on each side.
int StatusColumns(int width, int scale);
// The height of the strip that shows the whole text in a window of this size.
int StatusLineHeight(std::string_view utf8, int windowWidth, int windowHeight);

// Draws the text over the width x height strip of XRGB8888 pixels at top
// (pitch in pixels): light grey on black, characters the font lacks as "?".
void DrawStatusLine(std::string_view utf8, int scale, std::uint32_t* top, std::size_t pitch, int width, int height);
