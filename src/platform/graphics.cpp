// The graphics surface. Everything is clipped to the 640 x 480 plane here, so
// no argument a caller passes can reach outside the device memory.
#include "platform/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <limits>

#include "platform/fonts.h"
#include "platform/pc.h"

namespace {

constexpr std::uint16_t kSolidPattern = 0xFFFF;
// Two pixels on, two off, read from the lowest bit as the line goes.
constexpr std::uint16_t kDottedPattern = 0x3333;
constexpr int kUserLineStyle = 4;

bool OnScreen(long long x, long long y) {
  return x >= 0 && x < kGraphWidth && y >= 0 && y < kGraphHeight;
}

void SetPixelRaw(Display& d, long long x, long long y, std::uint8_t value) {
  if (OnScreen(x, y)) d.pixels[static_cast<std::size_t>(y * kGraphWidth + x)] = value & 15;
}

std::uint8_t Colour(int c) { return static_cast<std::uint8_t>(c & 15); }

// Minor-axis offset of step t of a line that moves `major` along its long
// axis and `minor` along its short one: t * minor / major rounded half up.
// Done on quotient and remainder so even extreme arguments cannot overflow.
std::uint64_t MinorOffset(std::uint64_t t, std::uint64_t major, std::uint64_t minor) {
  std::uint64_t q = t * minor;  // t <= major < 2^32 and minor < 2^32
  return q / major + (2 * (q % major) >= major ? 1 : 0);
}

// Image header: width - 1 and height - 1 as little-endian 16-bit numbers,
// then two spare bytes; then for each row the four colour bit planes, each
// ceil(w / 8) bytes with the leftmost pixel in the high bit.
constexpr std::size_t kImageHeader = 6;

std::size_t PlaneBytes(long long width) { return static_cast<std::size_t>((width + 7) / 8); }

}  // namespace

void GraphOpen(Pc& pc) {
  Display& d = pc.display;
  d.mode = Display::Mode::Graphics;
  std::fill(d.pixels.begin(), d.pixels.end(), 0);
  d.palette = kDefaultPalette;
  d.background = 0;
  pc.graphics = Graphics{};
  pc.graphics.open = true;
  Touch(d);
}

void GraphClose(Pc& pc) {
  Display& d = pc.display;
  d.mode = Display::Mode::Text;
  d.palette = kDefaultPalette;
  d.background = 0;
  pc.graphics.open = false;
  Touch(d);
}

void SetColour(Pc& pc, int colour) { pc.graphics.colour = Colour(colour); }

void SetBkColour(Pc& pc, int colour) {
  pc.display.background = Colour(colour);
  Touch(pc.display);
}

void SetRgbPalette(Pc& pc, int reg, int r, int g, int b) {
  if (reg < 0 || reg > 15) return;
  pc.display.palette[static_cast<std::size_t>(reg)] = {
      static_cast<std::uint8_t>(r & 63), static_cast<std::uint8_t>(g & 63),
      static_cast<std::uint8_t>(b & 63)};
  Touch(pc.display);
}

void SetFillStyle(Pc& pc, int pattern, int colour) {
  pc.graphics.fillPattern = static_cast<std::uint8_t>(pattern);
  pc.graphics.fillColour = Colour(colour);
}

void SetLineStyle(Pc& pc, int style, std::uint16_t pattern, int thickness) {
  Graphics& g = pc.graphics;
  g.lineStyle = static_cast<std::uint8_t>(style);
  g.linePattern = style == static_cast<int>(LineStyle::Dotted) ? kDottedPattern
                  : style == kUserLineStyle                    ? pattern
                                                               : kSolidPattern;
  // Kept for whoever asks, but every line is drawn one pixel wide.
  g.lineThickness = static_cast<std::uint8_t>(std::clamp(thickness, 0, 255));
}

void SetTextStyle(Pc& pc, int /*font*/, int /*direction*/, int size) {
  // Only the 8 x 8 font drawn left to right exists; sizes beyond ten make no
  // sense on this screen.
  pc.graphics.textSize = static_cast<std::uint8_t>(std::clamp(size, 1, 10));
}

void Bar(Pc& pc, int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kGraphWidth - 1);
  y2 = std::min(y2, kGraphHeight - 1);
  if (x1 > x2 || y1 > y2) return;  // wholly off the screen
  // An empty fill paints the background; every other pattern is drawn solid.
  std::uint8_t value = pc.graphics.fillPattern == 0 ? 0 : pc.graphics.fillColour;
  for (int y = y1; y <= y2; ++y) {
    auto row = pc.display.pixels.begin() + y * kGraphWidth;
    std::fill(row + x1, row + x2 + 1, value);
  }
  Touch(pc.display);
}

void Line(Pc& pc, int x1, int y1, int x2, int y2) {
  // Walk the long axis one pixel a step; the short axis follows the ideal
  // line rounded to the nearest pixel. 64-bit, since the ends may lie
  // anywhere an int reaches.
  const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const long long major = std::llabs(xMajor ? dx : dy), minor = std::llabs(xMajor ? dy : dx);
  const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const long long majorStart = xMajor ? x1 : y1, minorStart = xMajor ? y1 : x1;
  const long long majorLimit = xMajor ? kGraphWidth : kGraphHeight;

  // Only the steps whose long-axis coordinate is on the screen can draw, so
  // the walk is at most one screen wide however long the line is.
  long long first = 0, last = major;
  if (majorStep > 0) {
    first = std::max(first, -majorStart);
    last = std::min(last, majorLimit - 1 - majorStart);
  } else {
    first = std::max(first, majorStart - (majorLimit - 1));
    last = std::min(last, majorStart);
  }
  const std::uint16_t pattern = pc.graphics.linePattern;
  const std::uint8_t colour = pc.graphics.colour;
  for (long long t = first; t <= last; ++t) {
    if (!(pattern >> (t % 16) & 1)) continue;  // the pattern counts from the line's start
    const auto off = major == 0 ? 0 : static_cast<long long>(MinorOffset(t, major, minor));
    const long long a = majorStart + majorStep * t, b = minorStart + minorStep * off;
    if (xMajor)
      SetPixelRaw(pc.display, a, b, colour);
    else
      SetPixelRaw(pc.display, b, a, colour);
  }
  Touch(pc.display);
}

void OutTextXY(Pc& pc, int x, int y, std::string_view text) {
  const int size = pc.graphics.textSize;
  const int cell = 8 * size;
  const std::uint8_t colour = pc.graphics.colour;
  long long left = x;
  for (char ch : text) {
    if (ch == '\0') break;
    if (left >= kGraphWidth) break;  // nothing further can fit
    if (left >= 0 && y >= 0 && left + cell <= kGraphWidth && static_cast<long long>(y) + cell <= kGraphHeight) {
      const std::uint8_t* glyph = kFont8x8[static_cast<unsigned char>(ch)];
      for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
          if (!(glyph[row] & (0x80 >> col))) continue;
          for (int sy = 0; sy < size; ++sy) {
            auto p = pc.display.pixels.begin() + (y + row * size + sy) * kGraphWidth + left + col * size;
            std::fill(p, p + size, colour);
          }
        }
      }
    }
    left += cell;
  }
  Touch(pc.display);
}

void ClearDevice(Pc& pc) {
  std::fill(pc.display.pixels.begin(), pc.display.pixels.end(), 0);
  Touch(pc.display);
}

ViewPort GetViewSettings(const Pc& pc) { return pc.graphics.view; }

void PutPixel(Pc& pc, int x, int y, int colour) {
  SetPixelRaw(pc.display, x, y, Colour(colour));
  Touch(pc.display);
}

int GetPixel(const Pc& pc, int x, int y) {
  if (!OnScreen(x, y)) return 0;
  return pc.display.pixels[static_cast<std::size_t>(y) * kGraphWidth + x];
}

std::uint32_t ImageSize(int x1, int y1, int x2, int y2) {
  long long w = (x2 > x1 ? static_cast<long long>(x2) - x1 : static_cast<long long>(x1) - x2) + 1;
  long long h = (y2 > y1 ? static_cast<long long>(y2) - y1 : static_cast<long long>(y1) - y2) + 1;
  // At most 2^31 plane bytes a row times 2^32 rows: this fits in 64 bits.
  unsigned long long bytes = kImageHeader + 4ULL * PlaneBytes(w) * static_cast<unsigned long long>(h);
  return static_cast<std::uint32_t>(std::min<unsigned long long>(bytes, std::numeric_limits<std::uint32_t>::max()));
}

void GetImage(Pc& pc, int x1, int y1, int x2, int y2, std::span<std::uint8_t> buffer) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const long long w = static_cast<long long>(x2) - x1 + 1, h = static_cast<long long>(y2) - y1 + 1;
  if (w > 0x10000 || buffer.size() < kImageHeader) return;
  const std::size_t rowBytes = 4 * PlaneBytes(w);
  // A buffer too small for the whole rectangle keeps the rows that fit.
  const long long rows = std::min<long long>({h, 0x10000, static_cast<long long>((buffer.size() - kImageHeader) / rowBytes)});
  if (rows < 1) return;
  const auto wm1 = static_cast<std::uint16_t>(w - 1), hm1 = static_cast<std::uint16_t>(rows - 1);
  buffer[0] = wm1 & 0xFF;
  buffer[1] = wm1 >> 8;
  buffer[2] = hm1 & 0xFF;
  buffer[3] = hm1 >> 8;
  buffer[4] = buffer[5] = 0;
  const std::size_t planeBytes = PlaneBytes(w);
  for (long long r = 0; r < rows; ++r) {
    std::uint8_t* row = buffer.data() + kImageHeader + r * rowBytes;
    std::fill(row, row + rowBytes, 0);
    for (long long c = 0; c < w; ++c) {
      // Pixels off the screen are kept as 0.
      int value = GetPixel(pc, static_cast<int>(x1 + c), static_cast<int>(y1 + r));
      for (int plane = 0; plane < 4; ++plane)
        if (value >> plane & 1) row[plane * planeBytes + c / 8] |= static_cast<std::uint8_t>(0x80 >> (c % 8));
    }
  }
}

void PutImageAnd(Pc& pc, int x, int y, std::span<const std::uint8_t> buffer) {
  if (buffer.size() < kImageHeader) return;
  const long long w = (buffer[0] | buffer[1] << 8) + 1;
  const long long h = (buffer[2] | buffer[3] << 8) + 1;
  if (x < 0 || y < 0 || x + w > kGraphWidth) return;
  const std::size_t planeBytes = PlaneBytes(w), rowBytes = 4 * planeBytes;
  // The rows the buffer really holds, cut at the bottom of the screen.
  const long long rows = std::min<long long>({h, static_cast<long long>((buffer.size() - kImageHeader) / rowBytes),
                                              static_cast<long long>(kGraphHeight) - y});
  for (long long r = 0; r < rows; ++r) {
    const std::uint8_t* row = buffer.data() + kImageHeader + r * rowBytes;
    std::uint8_t* screen = pc.display.pixels.data() + (y + r) * kGraphWidth + x;
    for (long long c = 0; c < w; ++c) {
      int value = 0;
      for (int plane = 0; plane < 4; ++plane)
        if (row[plane * planeBytes + c / 8] & (0x80 >> (c % 8))) value |= 1 << plane;
      screen[c] &= static_cast<std::uint8_t>(value);
    }
  }
  Touch(pc.display);
}
