// Turns the emulated display into an indexed picture.
// The window renders every frame it shows, so the text path works a glyph
// row at a time and the picture's buffer is reused between frames.
#include "host/picture/picture.h"

#include <algorithm>

#include "platform/display.h"
#include "platform/fonts.h"

namespace {

constexpr int kCellWidth = kTextCellWidth, kCellHeight = kTextCellHeight;

std::uint8_t To8Bit(std::uint8_t v6) { return static_cast<std::uint8_t>(((v6 & 63) * 255 + 31) / 63); }

Rgb8 To8Bit(const Rgb6& c) { return {To8Bit(c.r), To8Bit(c.g), To8Bit(c.b)}; }

// The cursor is given on the 8-line scale of the BIOS; each of its lines
// covers two lines of the 16-line cell. Start after end shows no cursor.
struct TextCursor {
  int cell = -1, top = 0, bottom = -1;
};

TextCursor CursorOf(const Display& d, bool cursorVisible) {
  TextCursor c;
  if (cursorVisible && CursorVisible(d) && d.cursorCol >= 1 && d.cursorCol <= kTextCols && d.cursorRow >= 1 &&
      d.cursorRow <= kTextRows) {
    c.cell = (d.cursorRow - 1) * kTextCols + (d.cursorCol - 1);
    c.top = 2 * (d.cursorStart & 0x1F);
    c.bottom = std::min(2 * (d.cursorEnd & 0x1F) + 1, kCellHeight - 1);
  }
  return c;
}

void RenderCell(const Display& d, bool blinkVisible, const TextCursor& cursor, int cell, Picture& out) {
  const int width = kTextCols * kCellWidth;
  const int row = cell / kTextCols, col = cell % kTextCols;
  const std::uint8_t code = d.colourText[2 * cell];
  const std::uint8_t attr = d.colourText[2 * cell + 1];
  const std::uint8_t fg = attr & 15, bg = (attr >> 4) & 7;
  const bool hidden = (attr & 0x80) && !blinkVisible;
  const std::uint8_t* glyph = kFont8x16[code];
  std::uint8_t* p = out.index.data() + (row * kCellHeight) * width + col * kCellWidth;
  for (int line = 0; line < kCellHeight; ++line, p += width) {
    std::uint8_t bits = hidden ? 0 : glyph[line];
    if (cell == cursor.cell && line >= cursor.top && line <= cursor.bottom) bits = 0xFF;
    for (int x = 0; x < kCellWidth; ++x) p[x] = (bits & (0x80 >> x)) ? fg : bg;
  }
}

void RenderText(const Display& d, bool blinkVisible, bool cursorVisible, Picture& out) {
  for (int i = 0; i < 16; ++i) out.palette[i] = To8Bit(d.palette[i]);
  const TextCursor cursor = CursorOf(d, cursorVisible);
  for (int cell = 0; cell < kTextCols * kTextRows; ++cell) RenderCell(d, blinkVisible, cursor, cell, out);
}

void RenderGraphics(const Display& d, Picture& out) {
  for (int i = 0; i < 16; ++i) out.palette[i] = To8Bit(d.palette[i]);
  // Pixel value 0 shows in the colour of the background register.
  out.palette[0] = To8Bit(d.palette[d.background & 15]);
  std::transform(d.pixels.begin(), d.pixels.end(), out.index.begin(),
                 [](std::uint8_t v) { return static_cast<std::uint8_t>(v & 15); });
}

}  // namespace

void RenderPicture(const Display& display, bool blinkVisible, bool cursorVisible, Picture& out) {
  const bool text = display.mode == Display::Mode::Text;
  out.width = text ? kTextCols * kCellWidth : kGraphWidth;
  out.height = text ? kTextRows * kCellHeight : kGraphHeight;
  out.index.resize(static_cast<std::size_t>(out.width) * out.height);  // keeps its capacity
  if (text)
    RenderText(display, blinkVisible, cursorVisible, out);
  else
    RenderGraphics(display, out);
}

std::optional<PixelRect> TextCursorRect(const Display& display) {
  const TextCursor c = CursorOf(display, true);
  if (display.mode != Display::Mode::Text || c.cell < 0 || c.top > c.bottom) return std::nullopt;
  return PixelRect{c.cell % kTextCols * kCellWidth, c.cell / kTextCols * kCellHeight + c.top, kCellWidth,
                   c.bottom - c.top + 1};
}

void RenderTextCell(const Display& display, bool blinkVisible, bool cursorVisible, int cell, Picture& out) {
  if (display.mode != Display::Mode::Text || out.width != kTextCols * kCellWidth ||
      out.height != kTextRows * kCellHeight || cell < 0 || cell >= kTextCols * kTextRows)
    return;
  RenderCell(display, blinkVisible, CursorOf(display, cursorVisible), cell, out);
}
