// Turns the emulated display into an indexed picture, and writes one as PNG.
// The window renders every frame it shows, so the text path works a glyph
// row at a time and the picture's buffer is reused between frames.
#include "host/common/picture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

#include "host/common/temp_file.h"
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

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

bool WritePngFile(std::FILE* file, const Picture& picture) {
  PngWriter w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!w.png) return false;
  w.info = png_create_info_struct(w.png);
  if (!w.info) return false;
  // libpng reports its faults by a long jump back here; nothing with a
  // destructor is created between this point and the writes below.
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, file);
  // Screens of a few flat colours pack small at zlib's fastest level, and a
  // snapshot is written on every run's way out.
  png_set_compression_level(w.png, 1);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = {picture.palette[i].r, picture.palette[i].g, picture.palette[i].b};
  png_set_PLTE(w.png, w.info, palette, 16);
  if (picture.dpiX > 0 && picture.dpiY > 0) {
    // Pixels per metre, so that printing the picture keeps its size.
    auto perMetre = [](int dpi) { return static_cast<png_uint_32>(dpi * 10000 / 254.0 + 0.5); };
    png_set_pHYs(w.png, w.info, perMetre(picture.dpiX), perMetre(picture.dpiY), PNG_RESOLUTION_METER);
  }
  png_write_info(w.png, w.info);
  for (int y = 0; y < picture.height; ++y)
    png_write_row(w.png, picture.index.data() + static_cast<std::size_t>(y) * picture.width);
  png_write_end(w.png, w.info);
  return true;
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

void RenderTextCell(const Display& display, bool blinkVisible, bool cursorVisible, int cell, Picture& out) {
  if (display.mode != Display::Mode::Text || out.width != kTextCols * kCellWidth ||
      out.height != kTextRows * kCellHeight || cell < 0 || cell >= kTextCols * kTextRows)
    return;
  RenderCell(display, blinkVisible, CursorOf(display, cursorVisible), cell, out);
}

bool WritePng(const std::string& path, const Picture& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.index.size() != static_cast<std::size_t>(picture.width) * picture.height)
    return false;
  // Written beside the target and moved over it, so a reader never sees half
  // a picture and a failed write leaves the old file alone.
  std::string temp;
  std::FILE* file = CreateBeside(path, temp);
  if (!file) return false;
  if (!WritePngFile(file, picture)) {
    std::fclose(file);
    std::remove(temp.c_str());
    return false;
  }
  return CommitBeside(file, temp, path);
}
