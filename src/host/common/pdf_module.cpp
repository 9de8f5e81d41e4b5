// RenderPdfReport and RenderPrintoutPdf as the program has them: the
// velmor-pdf module loaded on the first PDF, its drawing called across the
// plain C boundary of pdf_module_abi.h.
#include "host/common/pdf_module_abi.h"
#include "host/common/printout_pdf.h"
#include "modules/program_module.h"

namespace {
const ProgramModule<PdfModuleCalls>& Pdf() {
  static const ProgramModule<PdfModuleCalls> module("velmor-pdf", kPdfModuleVersion);
  return module;
}
}  // namespace

std::string RenderPdfReport(const PdfReportFacts& facts, std::string& error) {
  if (!Pdf().calls) {
    error = Pdf().error;
    return {};
  }
  const PdfAbiReport flat = ToAbi(facts);
  PdfAnswer answer;
  const PdfAbiOut out = answer.Out();
  Pdf().calls->report(&flat, &out);
  return answer.Take(error);
}

std::string RenderPrintoutPdf(const Picture& page, Paper paper, std::string& error) {
  if (!Pdf().calls) {
    error = Pdf().error;
    return {};
  }
  const PdfAbiPicture flat = ToAbi(page);
  PdfAnswer answer;
  const PdfAbiOut out = answer.Out();
  Pdf().calls->printout(&flat, ToAbi(paper), &out);
  return answer.Take(error);
}
