// The text console: 80 x 25 cells in colour text memory, the cursor, the
// current attribute, console output and the video BIOS services.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/display.h"

struct Pc;

// The console's line-input buffer: 126 characters and the line end. It
// outlives each line input so that the next one can recall it.
struct LineBuffer {
  std::array<std::uint8_t, 128> bytes{};
  int previousLength = 0;  // bytes the last line input left, line end included
};

struct Console {
  std::uint8_t attr = 0x07;
  LineBuffer line;
  bool breakPending = false;
};

// Direct cell access, cells counted from 0 (y * 80 + x).
void PokeCell(Pc& pc, int cell, std::uint8_t ch, std::uint8_t attr);
void PokeAttr(Pc& pc, int cell, std::uint8_t attr);
std::uint8_t PeekChar(const Pc& pc, int cell);
std::uint8_t PeekAttr(const Pc& pc, int cell);

// Text memory as a whole, as a program moves it to and from segment B800h
// (colour) or B000h (monochrome): a copy in is shown like any other write.
void ReadTextMemory(const Pc& pc, bool monochrome, std::span<std::uint8_t, kTextBytes> to);
void WriteTextMemory(Pc& pc, bool monochrome, std::span<const std::uint8_t, kTextBytes> from);

// The attribute console output writes in (the run-time's TextAttr).
std::uint8_t TextAttr(const Pc& pc);
void SetTextAttr(Pc& pc, std::uint8_t attr);
// The line input's buffer, kept by the console from one line input to the next.
LineBuffer& LineInputBuffer(Pc& pc);

// Cursor, 1-based; a move outside the screen is ignored.
void GotoXY(Pc& pc, int col, int row);
int WhereX(const Pc& pc);
int WhereY(const Pc& pc);

// A colour above 15 becomes (colour mod 16) + 128; background and the
// attribute's other bits follow the PC console's rules.
void SetForeground(Pc& pc, int colour);
void SetBackground(Pc& pc, int colour);

// Console output at the cursor in the current attribute. Codes 7 (bell),
// 8 (back one column), 10 (next row) and 13 (column 1) act as on a PC.
void ConsoleWrite(Pc& pc, std::string_view text);
void ConsoleLineBreak(Pc& pc);
// One of the program's own console lines: written, ended, and also handed to
// the host's output.
void ProgramConsoleLine(Pc& pc, std::string_view text);
// Stops the run with "^C" when Ctrl-Break was pressed.
void CheckBreak(Pc& pc);

// Video BIOS (interrupt 10h), the services the toolkit uses.
void VideoSetCursorShape(Pc& pc, std::uint8_t start, std::uint8_t end);  // function 01h
struct CharAttr {
  std::uint8_t ch, attr;
};
CharAttr VideoReadAtCursor(const Pc& pc);                             // function 08h, page 0
void VideoWriteAtCursor(Pc& pc, std::uint8_t ch, std::uint8_t attr);  // function 09h, count 1
struct VideoModeInfo {
  std::uint8_t mode, columns, page;
};
VideoModeInfo VideoGetMode(const Pc& pc);  // function 0Fh
// Equipment list (interrupt 11h): bits 4-5 give the initial video mode.
std::uint16_t EquipmentList(const Pc& pc);
