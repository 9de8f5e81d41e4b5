#include "platform/bios_printer.h"

#include "platform/host_printer.h"
#include "platform/pc.h"

namespace {
// A port with nothing on it answers as a printer that is switched off.
constexpr std::uint8_t kNoPrinter = printer_status::kTimeOut | printer_status::kIoError;

HostPrinter* PortPrinter(Pc& pc, std::uint8_t port) { return port == 0 ? pc.printer : nullptr; }
}  // namespace

std::uint8_t PrinterPrintChar(Pc& pc, std::uint8_t port, std::uint8_t byte) {
  HostPrinter* p = PortPrinter(pc, port);
  return p ? p->PrintChar(byte) : kNoPrinter;
}

std::uint8_t PrinterGetStatus(Pc& pc, std::uint8_t port) {
  HostPrinter* p = PortPrinter(pc, port);
  return p ? p->Status() : kNoPrinter;
}

std::uint8_t FlushPrinterJob(Pc& pc, std::uint8_t port) {
  HostPrinter* p = PortPrinter(pc, port);
  return p ? p->EndJob() : kNoPrinter;
}
