/*
 * Wraps the status text into rows and paints them glyph by glyph into the caller's strip of
 * pixels. Measuring and drawing both go through StatusColumns and StatusRows, so for the same
 * width and scale they agree on the rows. In a strip lower than the text needs, the last rows are
 * left out.
 */
#include "host/window/status_line.h"

#include <algorithm>

#include "platform/cp866.h"
#include "platform/fonts.h"

namespace {
constexpr std::uint32_t kInk = 0xAAAAAA, kPaper = 0x000000;
constexpr int kGlyphWidth = 8, kGlyphHeight = 16;
}  // namespace

std::vector<std::string> StatusRows(std::string_view utf8, int columns) {
  std::vector<std::string> out;
  if (columns <= 0) return out;
  // Converted before cutting, so that one byte is one character and one column.
  const std::string text = cp866::FromUtf8(utf8);
  const auto width = static_cast<std::size_t>(columns);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = std::min(text.size(), at + width);
    if (end < text.size()) {
      // With 10 columns from 0, a blank at 6 to 9 ends the row and stays in it. One at 10 fails
      // the last test, yet the cut at 10 already falls between words. An earlier blank is passed
      // over, and the word is cut at 10.
      const std::size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > at + width / 2 && blank < end) end = blank + 1;
    }
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

// 640 pixels at scale 1 give 79 columns; a very narrow strip gives 0 or less, for which StatusRows
// returns no rows.
int StatusColumns(int width, int scale) { return width / (kGlyphWidth * scale) - 1; }

int StatusLineHeight(std::string_view utf8, int windowWidth, int windowHeight) {
  const int scale = StatusLineScale(windowHeight);
  const int rows = static_cast<int>(StatusRows(utf8, StatusColumns(windowWidth, scale)).size());
  return std::max(kStatusRows, rows) * kGlyphHeight * scale;
}

// Below 1000 rows the division gives 0, by which StatusColumns would divide.
int StatusLineScale(int windowHeight) { return std::max(1, windowHeight / 1000); }

void DrawStatusLine(std::string_view utf8, int scale, std::uint32_t* top, std::size_t pitch, int width, int height) {
  for (int y = 0; y < height; ++y) {
    std::uint32_t* line = top + static_cast<std::size_t>(y) * pitch;
    std::fill(line, line + width, kPaper);
  }
  const int cellW = kGlyphWidth * scale, cellH = kGlyphHeight * scale;
  const int columns = StatusColumns(width, scale), rows = height / cellH;
  if (columns <= 0 || rows <= 0) return;
  const auto lines = StatusRows(utf8, columns);
  for (std::size_t row = 0; row < lines.size() && row < static_cast<std::size_t>(rows); ++row)
    for (std::size_t col = 0; col < lines[row].size(); ++col) {
      // Unsigned first: where char is signed, codes from 128 up would index before the font.
      const auto& glyph = kFont8x16[static_cast<std::uint8_t>(lines[row][col])];
      const int x0 = cellW / 2 + static_cast<int>(col) * cellW, y0 = static_cast<int>(row) * cellH;
      for (int gy = 0; gy < kGlyphHeight; ++gy)
        for (int gx = 0; gx < kGlyphWidth; ++gx) {
          // The top bit is the glyph's leftmost pixel.
          if (!(glyph[gy] & (0x80 >> gx))) continue;
          for (int sy = 0; sy < scale; ++sy) {
            std::uint32_t* line = top + static_cast<std::size_t>(y0 + gy * scale + sy) * pitch;
            std::fill(line + x0 + gx * scale, line + x0 + (gx + 1) * scale, kInk);
          }
        }
    }
}
