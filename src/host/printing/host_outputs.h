// What the host options make of the program's outputs beside its screen:
// the printer on the first parallel port (a spool file, a file or device,
// or a CUPS queue) and the PDF reports kept beside the report files.
#pragma once
#include <memory>

#include "host/common/host_options.h"
#include "host/printing/cups_printer.h"
#include "host/printing/pdf_report_writer.h"
#include "platform/host_printer.h"

// patience: what the front-end does while a CUPS server is slow to answer.
std::unique_ptr<HostPrinter> MakeOptionsPrinter(const HostOptions& options, CupsPatience patience = {});
// None with --no-pdf.
std::unique_ptr<PdfReportWriter> MakePdfReports(const HostOptions& options, CupsPatience patience = {});
