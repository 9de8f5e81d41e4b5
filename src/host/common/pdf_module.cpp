// RenderPdfReport and RenderPrintoutPdf as the program has them: the
// velmor-pdf module loaded on the first PDF, its drawing called.
#include "host/common/pdf_module.h"

#include "host/common/printout_pdf.h"
#include "modules/program_module.h"

namespace {
const ProgramModule<PdfModuleCalls>& Pdf() {
  static const ProgramModule<PdfModuleCalls> module("velmor-pdf");
  return module;
}
}  // namespace

std::string RenderPdfReport(const PdfReportFacts& facts, std::string& error) {
  if (!Pdf().calls) {
    error = Pdf().error;
    return {};
  }
  return Pdf().calls->report(facts, error);
}

std::string RenderPrintoutPdf(const Picture& page, Paper paper, std::string& error) {
  if (!Pdf().calls) {
    error = Pdf().error;
    return {};
  }
  return Pdf().calls->printout(page, paper, error);
}
