// RenderPdfReport and RenderPrintoutPdf as the program has them: the
// velmor-pdf module loaded on the first PDF, its drawing called across the
// plain C boundary of pdf_module_abi.h.
#include "host/pdf/pdf_module_abi.h"
#include "host/pdf/printout_pdf.h"
#include "modules/program_module.h"

namespace {
const ProgramModule<PdfModuleCalls>& Pdf() {
  static const ProgramModule<PdfModuleCalls> module("velmor-pdf", kPdfModuleVersion);
  return module;
}

// The PDF that call(table, out) has the module put to out; empty, with
// error set, when the module is missing or gave none.
template <typename Call>
std::string Ask(std::string& error, Call call) {
  if (!Pdf().calls) {
    error = Pdf().error;
    return {};
  }
  PdfAnswer answer;
  const PdfAbiOut out = answer.Out();
  call(*Pdf().calls, &out);
  return answer.Take(error);
}
}  // namespace

std::string RenderPdfReport(const PdfReportFacts& facts, std::string& error) {
  return Ask(error, [&facts](const PdfModuleCalls& pdf, const PdfAbiOut* out) {
    PdfAbiLeadsHeld leads;
    const PdfAbiReport flat = ToAbi(facts, leads);
    pdf.report(&flat, out);
  });
}

std::string RenderPrintoutPdf(const Picture& page, Paper paper, std::string& error) {
  return Ask(error, [&page, paper](const PdfModuleCalls& pdf, const PdfAbiOut* out) {
    const PdfAbiPicture flat = ToAbi(page);
    pdf.printout(&flat, ToAbi(paper), out);
  });
}
