// Writing straight into screen cells, boxes with shadows, coloured text at a
// position, attribute bytes, and the raised or sunken graphics frame.
#pragma once
#include <cstdint>
#include <string_view>

struct Pc;

// 0-based cell writers; the cursor does not move, nothing scrolls.
void PutText(Pc& pc, int x, int y, std::uint8_t attr, std::string_view text);
void FillCells(Pc& pc, int x1, int y1, int x2, int y2, std::uint8_t ch, std::uint8_t attr);
// 1-based corners; a framed box with a centred title and a drop shadow. The
// console's background stays bg afterwards.
void DrawBox(Pc& pc, int x1, int y1, int x2, int y2, std::string_view title, int fg, int bg);
// Text at a 1-based position in a foreground colour on the current
// background, then a line break.
void WriteAt(Pc& pc, int x, int y, int colour, std::string_view text);
std::uint8_t MakeAttr(int fg, int bg);
// Graphics frame of `thickness` one-pixel rings growing outward from the
// rectangle's edge; sunken when nonzero.
void BevelFrame(Pc& pc, int x1, int y1, int x2, int y2, int thickness, std::uint8_t sunken);
