// PrinterOut, the text channel whose device is the BIOS printer service. The
// channel is the program's (it lives with the workstation's state); these
// bind it to a port and end a printout on it.
#pragma once
#include <cstdint>
#include <source_location>

struct Pc;
struct TextChannel;

// Makes PrinterOut ready for output on a printer port (1 is the first);
// start-up does it once and the channel is never closed.
void BindPrinter(Pc& pc, TextChannel& out, std::uint8_t port);
// PrinterOut's device: sends the buffered bytes one by one while the printer
// stays selected, empties the buffer whether or not all went, and reports
// success, 159 (out of paper) or 160 (otherwise not selected).
int PrinterDevice(Pc& pc, TextChannel& channel);
// Ends a printout on PrinterOut's port. The host may hold bytes it has taken;
// if they cannot go out after all, the program stops as for a failing byte.
void EndPrinterJob(Pc& pc, TextChannel& out, std::source_location where = std::source_location::current());
