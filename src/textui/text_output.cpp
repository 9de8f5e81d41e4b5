#include "textui/text_output.h"

#include <cmath>

#include "platform/pc.h"

namespace {
int Cell(int col0, int row0) { return row0 * kTextCols + col0; }
}  // namespace

void PutText(Pc& pc, int x, int y, std::uint8_t attr, std::string_view text) {
  int cell = Cell(x, y);
  for (char c : text) {
    if (c == '\0') break;
    PokeCell(pc, cell++, static_cast<std::uint8_t>(c), attr);
  }
}

void FillCells(Pc& pc, int x1, int y1, int x2, int y2, std::uint8_t ch, std::uint8_t attr) {
  if (x2 < x1 || y2 < y1) return;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) PokeCell(pc, Cell(x, y), ch, attr);
}

void DrawBox(Pc& pc, int x1, int y1, int x2, int y2, std::string_view title, int fg, int bg) {
  const std::uint8_t saved = TextAttr(pc);
  SetBackground(pc, bg);
  SetForeground(pc, fg);
  const std::uint8_t a = TextAttr(pc);

  int len = static_cast<int>(title.size());
  if (len > x2 - x1 - 2) len = 0;
  const int t = static_cast<int>(x1 + (x2 - x1) / 2.0 - len / 2.0);

  // The cells are 1-based here; a cell of column c, row r is (c - 1, r - 1).
  auto put = [&](int col, int row, std::uint8_t ch) { PokeCell(pc, Cell(col - 1, row - 1), ch, a); };
  put(x1, y1, 201);
  for (int c = x1 + 1; c <= t; ++c) put(c, y1, 205);
  if (len > 0) {
    GotoXY(pc, t + 1, y1);
    ConsoleWrite(pc, title.substr(0, len));
  }
  for (int c = t + len + 1; c <= x2 - 1; ++c) put(c, y1, 205);
  put(x2, y1, 187);
  for (int r = y1 + 1; r <= y2 - 1; ++r) {
    put(x1, r, 186);
    for (int c = x1 + 1; c <= x2 - 1; ++c) put(c, r, ' ');
    put(x2, r, 186);
  }
  put(x1, y2, 200);
  for (int c = x1 + 1; c <= x2 - 1; ++c) put(c, y2, 205);
  put(x2, y2, 188);

  // The shadow darkens what lies under it and keeps its characters.
  for (int r = y1 + 1; r <= y2; ++r) {
    PokeAttr(pc, Cell(x2, r - 1), 7);
    PokeAttr(pc, Cell(x2 + 1, r - 1), 7);
  }
  for (int c = x1 + 2; c <= x2 + 2; ++c) PokeAttr(pc, Cell(c - 1, y2), 7);

  SetForeground(pc, saved);
}

void WriteAt(Pc& pc, int x, int y, int colour, std::string_view text) {
  const std::uint8_t saved = TextAttr(pc);
  SetForeground(pc, colour);
  GotoXY(pc, x, y);
  ConsoleWrite(pc, text);
  ConsoleLineBreak(pc);
  SetForeground(pc, saved);
}

std::uint8_t MakeAttr(int fg, int bg) { return static_cast<std::uint8_t>((bg * 16 + fg) % 128); }

void BevelFrame(Pc& pc, int x1, int y1, int x2, int y2, int thickness, std::uint8_t sunken) {
  SetColour(pc, sunken ? 15 : 8);
  for (int n = 0; n < thickness; ++n) {
    Line(pc, x1 - n, y2 + n, x2 + n, y2 + n);
    Line(pc, x2 + n, y1 - n, x2 + n, y2 + n);
  }
  SetColour(pc, sunken ? 8 : 15);
  for (int n = 0; n < thickness; ++n) {
    Line(pc, x1 - n, y1 - n, x1 - n, y2 + n);
    Line(pc, x1 - n, y1 - n, x2 + n, y1 - n);
  }
}
