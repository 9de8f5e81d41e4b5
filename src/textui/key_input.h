// Key waits, the text cursor, line input at a position, and the trial open.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct Pc;

void WaitKey(Pc& pc);
void CursorOff(Pc& pc);
void CursorOn(Pc& pc);
// Reads one edited line (at most 126 characters) at a 1-based position,
// echoed in a foreground colour.
void ReadAt(Pc& pc, int x, int y, int colour, std::string& text);
// The console's line input with its editing and recall keys.
std::string ReadLine(Pc& pc);
