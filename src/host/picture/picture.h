// What a person sees of the emulated display, as an indexed picture: the text
// screen drawn with the 8 x 16 font (640 x 400), or the 640 x 480 graphics
// screen. Each pixel's index is its colour 0-15; the palette holds the
// colours shown.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Display;

struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> index;  // width * height values 0-15
  std::array<Rgb8, 16> palette{};
  int dpiX = 0, dpiY = 0;  // the size of a pixel on paper; 0: not stated
  int pixelsPerMetre = 0;  // the same in both directions, where a whole dpi cannot say it; 0: dpi rules
};

// blinkVisible: whether characters with the blink bit show in this phase;
// cursorVisible: whether the text cursor is drawn in this phase.
void RenderPicture(const Display& display, bool blinkVisible, bool cursorVisible, Picture& out);
// Draws one text cell (0-1999) again into a text picture RenderPicture made
// of the same screen: what a blink changes, without the rest.
void RenderTextCell(const Display& display, bool blinkVisible, bool cursorVisible, int cell, Picture& out);
constexpr int kTextCellWidth = 8, kTextCellHeight = 16;
// The pixels the text cursor covers in the phase it shows, drawn in its
// cell's foreground colour; nothing when the display shows no cursor.
std::optional<PixelRect> TextCursorRect(const Display& display);
bool WritePng(const std::string& path, const Picture& picture);
