/*
 * Turns the host options into the printer and the PDF report writer. The caller's patience goes on
 * only to the parts that talk to a CUPS server.
 */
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
  settings.paper = options.paper;
  // The queue, paper and patience are captured by value, so printing does not need options to
  // outlive this call. "cups:LAB" gives the queue "LAB".
  if (options.printReports)
    settings.print = [queue = options.printer.substr(kCupsPrefix.size()), paper = options.paper,
                      patience = std::move(patience)](std::string_view pdf, const std::string& title,
                                                      std::string& error) {
      return SubmitPdfJob(queue, pdf, title, paper, patience, error);
    };
  return std::make_unique<PdfReportWriter>(settings);
}
