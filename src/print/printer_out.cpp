#include "print/printer_out.h"

#include "platform/bios_printer.h"
#include "platform/host_printer.h"
#include "platform/pc.h"
#include "platform/runtime_error.h"
#include "platform/text_channel.h"

namespace {
constexpr int kPaperOut = 159;
constexpr int kNotSelected = 160;

int StatusError(std::uint8_t status) {
  if (status & printer_status::kSelected) return 0;
  return (status & printer_status::kOutOfPaper) ? kPaperOut : kNotSelected;
}
}  // namespace

void BindPrinter(Pc&, TextChannel& out, std::uint8_t port) {
  out.count = 0;
  // The BIOS counts ports from 0.
  out.port = static_cast<std::uint8_t>(port - 1);
  out.device = PrinterDevice;
}

int PrinterDevice(Pc& pc, TextChannel& channel) {
  std::uint8_t status = printer_status::kSelected;
  for (std::size_t i = 0; i < channel.count && (status & printer_status::kSelected); ++i)
    status = PrinterPrintChar(pc, channel.port, channel.buffer[i]);
  channel.count = 0;
  return StatusError(status);
}

void EndPrinterJob(Pc& pc, TextChannel& out, std::source_location where) {
  if (int error = StatusError(FlushPrinterJob(pc, out.port))) RunError(pc, error, where);
}
