#include "platform/text_console.h"

#include <algorithm>
#include <cstring>

#include "platform/pc.h"

namespace {
bool OnScreen(int cell) { return cell >= 0 && cell < kTextCols * kTextRows; }

void ScrollUp(Pc& pc) {
  auto& mem = pc.display.colourText;
  std::memmove(mem.data(), mem.data() + kTextCols * 2, (kTextRows - 1) * kTextCols * 2);
  for (int x = 0; x < kTextCols; ++x) {
    mem[((kTextRows - 1) * kTextCols + x) * 2] = ' ';
    mem[((kTextRows - 1) * kTextCols + x) * 2 + 1] = pc.console.attr;
  }
  Touch(pc.display);
}

void NextRow(Pc& pc) {
  if (pc.display.cursorRow == kTextRows)
    ScrollUp(pc);
  else
    ++pc.display.cursorRow;
}
}  // namespace

void PokeCell(Pc& pc, int cell, std::uint8_t ch, std::uint8_t attr) {
  if (!OnScreen(cell)) return;
  pc.display.colourText[cell * 2] = ch;
  pc.display.colourText[cell * 2 + 1] = attr;
  Touch(pc.display);
}

void PokeAttr(Pc& pc, int cell, std::uint8_t attr) {
  if (!OnScreen(cell)) return;
  pc.display.colourText[cell * 2 + 1] = attr;
  Touch(pc.display);
}

std::uint8_t PeekChar(const Pc& pc, int cell) {
  return OnScreen(cell) ? pc.display.colourText[cell * 2] : 0;
}

std::uint8_t PeekAttr(const Pc& pc, int cell) {
  return OnScreen(cell) ? pc.display.colourText[cell * 2 + 1] : 0;
}

void GotoXY(Pc& pc, int col, int row) {
  if (col < 1 || col > kTextCols || row < 1 || row > kTextRows) return;
  pc.display.cursorCol = col;
  pc.display.cursorRow = row;
  Touch(pc.display);
}

void ReadTextMemory(const Pc& pc, bool monochrome, std::span<std::uint8_t, kTextBytes> to) {
  const auto& mem = monochrome ? pc.display.monoText : pc.display.colourText;
  std::copy(mem.begin(), mem.end(), to.begin());
}

void WriteTextMemory(Pc& pc, bool monochrome, std::span<const std::uint8_t, kTextBytes> from) {
  auto& mem = monochrome ? pc.display.monoText : pc.display.colourText;
  std::copy(from.begin(), from.end(), mem.begin());
  Touch(pc.display);
}

std::uint8_t TextAttr(const Pc& pc) { return pc.console.attr; }
void SetTextAttr(Pc& pc, std::uint8_t attr) { pc.console.attr = attr; }
LineBuffer& LineInputBuffer(Pc& pc) { return pc.console.line; }

int WhereX(const Pc& pc) { return pc.display.cursorCol; }
int WhereY(const Pc& pc) { return pc.display.cursorRow; }

void SetForeground(Pc& pc, int colour) {
  auto c = static_cast<std::uint8_t>(colour);
  if (c > 15) c = static_cast<std::uint8_t>((c % 16) + 128);
  pc.console.attr = static_cast<std::uint8_t>((pc.console.attr & 0x70) | c);
}

void SetBackground(Pc& pc, int colour) {
  auto c = static_cast<std::uint8_t>(colour);
  pc.console.attr = static_cast<std::uint8_t>((pc.console.attr & 0x8F) | ((c % 8) << 4));
}

void ConsoleWrite(Pc& pc, std::string_view text) {
  CheckBreak(pc);
  auto& d = pc.display;
  for (char raw : text) {
    auto ch = static_cast<std::uint8_t>(raw);
    switch (ch) {
      case 7:  // the bell makes no mark
        break;
      case 8:
        if (d.cursorCol > 1) --d.cursorCol;
        break;
      case 10:
        NextRow(pc);
        break;
      case 13:
        d.cursorCol = 1;
        break;
      default:
        PokeCell(pc, (d.cursorRow - 1) * kTextCols + d.cursorCol - 1, ch, pc.console.attr);
        if (++d.cursorCol > kTextCols) {
          d.cursorCol = 1;
          NextRow(pc);
        }
    }
  }
  Touch(d);
}

void ConsoleLineBreak(Pc& pc) { ConsoleWrite(pc, "\r\n"); }

void ProgramConsoleLine(Pc& pc, std::string_view text) {
  ConsoleWrite(pc, text);
  ConsoleLineBreak(pc);
  pc.host.ConsoleLine(cp866::ToUtf8(text));
}

void CheckBreak(Pc& pc) {
  if (!pc.console.breakPending) return;
  pc.console.breakPending = false;
  ProgramConsoleLine(pc, "^C");
  throw ProgramExit{255};
}

void VideoSetCursorShape(Pc& pc, std::uint8_t start, std::uint8_t end) {
  pc.display.cursorStart = start;
  pc.display.cursorEnd = end;
  Touch(pc.display);
}

CharAttr VideoReadAtCursor(const Pc& pc) {
  int cell = (pc.display.cursorRow - 1) * kTextCols + pc.display.cursorCol - 1;
  return {PeekChar(pc, cell), PeekAttr(pc, cell)};
}

void VideoWriteAtCursor(Pc& pc, std::uint8_t ch, std::uint8_t attr) {
  PokeCell(pc, (pc.display.cursorRow - 1) * kTextCols + pc.display.cursorCol - 1, ch, attr);
}

VideoModeInfo VideoGetMode(const Pc&) { return {3, kTextCols, 0}; }

// Bits 4-5 = 10b: 80 x 25 colour; one diskette drive, a maths coprocessor.
std::uint16_t EquipmentList(const Pc&) { return 0x0023; }
