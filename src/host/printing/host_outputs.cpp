#include "host/printing/host_outputs.h"

#include "host/printing/cups_printer.h"
#include "host/printing/file_printer.h"

std::unique_ptr<HostPrinter> MakeOptionsPrinter(const HostOptions& options, CupsPatience patience) {
  if (IsCupsDestination(options.printer))
    return std::make_unique<CupsPrinter>(options.printer.substr(kCupsPrefix.size()), options.paper, std::move(patience));
  return MakeHostPrinter(options);
}

std::unique_ptr<PdfReportWriter> MakePdfReports(const HostOptions& options, CupsPatience patience) {
  if (!options.pdf) return nullptr;
  PdfReportSettings settings;
  settings.patience = std::move(patience);
  settings.paper = options.paper;
  if (options.printReports) settings.printQueue = options.printer.substr(kCupsPrefix.size());
  return std::make_unique<PdfReportWriter>(settings);
}
