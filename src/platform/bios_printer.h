// The BIOS printer service. Port 0 is the first parallel port, the one the
// host's printer hangs on; the others have no printer.
#pragma once
#include <cstdint>

struct Pc;

// Function 0: prints one byte on the port; returns the status after it.
std::uint8_t PrinterPrintChar(Pc& pc, std::uint8_t port, std::uint8_t byte);
// Function 2: the port's status.
std::uint8_t PrinterGetStatus(Pc& pc, std::uint8_t port);
// Ends the print job on the port, as a spooler's flush does: the host sends
// on what it holds, and what follows is a new job. Returns the status after.
std::uint8_t FlushPrinterJob(Pc& pc, std::uint8_t port);
