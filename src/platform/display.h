// Device memory that a person sees: the text screens, the pixel plane, the
// palette and the video mode. The host reads it to draw a picture.
#pragma once
#include <array>
#include <cstdint>

#include "platform/zeroed_memory.h"

inline constexpr int kTextCols = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextBytes = kTextCols * kTextRows * 2;
inline constexpr int kGraphWidth = 640;
inline constexpr int kGraphHeight = 480;

struct Rgb6 {
  std::uint8_t r = 0, g = 0, b = 0;  // 0-63 each, as the VGA palette holds them
};

// The standard 16 colours of the PC, on the palette's 0-63 scale.
inline constexpr std::array<Rgb6, 16> kDefaultPalette = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};

struct Display {
  enum class Mode : std::uint8_t { Text, Graphics };
  Mode mode = Mode::Text;
  std::array<std::uint8_t, kTextBytes> colourText{};  // segment B800h
  std::array<std::uint8_t, kTextBytes> monoText{};    // segment B000h, never shown
  int cursorCol = 1, cursorRow = 1;                    // 1-based
  std::uint8_t cursorStart = 6, cursorEnd = 7;         // start bit 5 hides the cursor
  // Values 0-15; a run in text mode never touches most of the plane.
  ZeroedBytes pixels = ZeroedBytes(kGraphWidth * kGraphHeight);
  std::array<Rgb6, 16> palette = kDefaultPalette;
  std::uint8_t background = 0;  // palette register whose colour pixel value 0 shows
  std::uint64_t version = 0;    // grows with every change a person could see
  std::uint8_t consoleAttr = 0x07;  // the console's current attribute when last shown
};

inline bool CursorVisible(const Display& d) { return (d.cursorStart & 0x20) == 0; }
inline void Touch(Display& d) { ++d.version; }
