// A copy of the graphics screen on a dot-matrix printer, in Epson ESC/P
// bit-image bands: one printer pass per 8 pixel rows, one dot for every
// pixel that is not of colour 0.
#pragma once
#include <cstdint>

struct Pc;
struct TextChannel;

// mode picks the bit-image command: -1 ESC "K", -2 ESC "L", -3 ESC "Y",
// -4 ESC "Z", 0 to 7 ESC "*" with that density; any other prints nothing.
// The results screen passes 4, and PrinterOut as `out`. A printer failure stops the program with
// run-time error 159 or 160.
void HardCopy(Pc& pc, TextChannel& out, std::int16_t mode);
