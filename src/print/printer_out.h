// PrinterOut, the text channel whose device is the BIOS printer service.
#pragma once
#include <cstdint>

struct Pc;
struct TextChannel;

// Makes PrinterOut ready for output on a printer port (1 is the first);
// start-up does it once and the channel is never closed.
void BindPrinter(Pc& pc, std::uint8_t port);
// PrinterOut's device: sends the buffered bytes one by one while the printer
// stays selected, empties the buffer whether or not all went, and reports
// success, 159 (out of paper) or 160 (otherwise not selected).
int PrinterDevice(Pc& pc, TextChannel& channel);
