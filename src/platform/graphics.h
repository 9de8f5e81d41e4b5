// The 640 x 480, 16-colour graphics surface: lines, bars, text in the 8 x 8
// font, images put back with AND, palette and background.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/display.h"

struct Pc;

// The drawing window in screen coordinates, corners included. The program
// never narrows it, so drawing always works on the whole screen; readers of
// the image (the hardcopy) take their coordinates relative to it.
struct ViewPort {
  int x1 = 0, y1 = 0, x2 = kGraphWidth - 1, y2 = kGraphHeight - 1;
  bool clip = true;
};

struct Graphics {
  bool open = false;
  ViewPort view;
  std::uint8_t colour = 15;
  std::uint8_t fillPattern = 1, fillColour = 15;  // pattern 1 is solid
  std::uint8_t lineStyle = 0;                      // 0 solid, 1 dotted
  std::uint16_t linePattern = 0xFFFF;
  std::uint8_t lineThickness = 1;
  std::uint8_t textSize = 1;
};

enum class LineStyle : std::uint8_t { Solid = 0, Dotted = 1 };

// Opens the screen: whole-screen viewport, default palette, background 0,
// colour 15, solid fill in 15, solid lines, text size 1.
void GraphOpen(Pc& pc);
// Back to the text mode that was on before.
void GraphClose(Pc& pc);
void SetColour(Pc& pc, int colour);
void SetBkColour(Pc& pc, int colour);
void SetRgbPalette(Pc& pc, int reg, int r, int g, int b);
constexpr int kSolidFill = 1;  // the fill pattern of one colour
void SetFillStyle(Pc& pc, int pattern, int colour);
void SetLineStyle(Pc& pc, int style, std::uint16_t pattern, int thickness);
void SetTextStyle(Pc& pc, int font, int direction, int size);
// Fills the rectangle, corners included, in the fill colour; no outline.
void Bar(Pc& pc, int x1, int y1, int x2, int y2);
// One pixel wide in the drawing colour and line style; clipped at the edges.
void Line(Pc& pc, int x1, int y1, int x2, int y2);
// Code page 866 text, top-left corner of the first character at (x, y),
// transparent background; a character that does not fit whole is not drawn;
// code 0 ends the text.
void OutTextXY(Pc& pc, int x, int y, std::string_view text);
void ClearDevice(Pc& pc);
ViewPort GetViewSettings(const Pc& pc);
void PutPixel(Pc& pc, int x, int y, int colour);
int GetPixel(const Pc& pc, int x, int y);
// Bytes an image of the rectangle takes: 6 + 4 * ceil(w / 8) * h.
std::uint32_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(Pc& pc, int x1, int y1, int x2, int y2, std::span<std::uint8_t> buffer);
// Puts an image back combined with AND. A put that would cross the left or
// right edge or start above the top draws nothing; past the bottom it is cut.
void PutImageAnd(Pc& pc, int x, int y, std::span<const std::uint8_t> buffer);
