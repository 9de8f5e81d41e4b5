// The PDF writer is a module of its own, velmor-pdf (see
// modules/program_module.h): cairo, pixman, FreeType and fontconfig are
// loaded with it when the first PDF is made, not by every run. The program
// calls RenderPdfReport and RenderPrintoutPdf (pdf_report.h,
// printout_pdf.h), which load the module and hand the work to its table
// (pdf_module_abi.h, where all that crosses between the two is).
#pragma once
#include <string>

#include "host/pdf/pdf_report.h"
#include "host/picture/picture.h"

// The module's own drawing, behind its table.
std::string MakePdfReport(const PdfReportFacts& facts, std::string& error);
std::string MakePrintoutPdf(const Picture& page, Paper paper, std::string& error);
