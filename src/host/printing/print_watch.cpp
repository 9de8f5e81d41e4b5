/*
 * Passes the end of a job through to the wrapped printer, and tells where a printout went.
 */
#include "host/printing/print_watch.h"

#include "host/printing/file_printer.h"

std::uint8_t PrintWatch::EndJob() {
  const std::uint8_t status = inner_.EndJob();
  // The inner printer's answer decides whether the listener hears of the job.
  if ((status & printer_status::kSelected) && onJob_) onJob_();
  return status;
}

std::string PrintoutPlace(const HostPrinter& printer, const std::string& destination) {
  const auto* file = dynamic_cast<const FilePrinter*>(&printer);
  if (!file) return destination;
  return file->LastPicture().empty() ? file->Path() : file->LastPicture();
}
