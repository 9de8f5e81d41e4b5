// The velmor-pdf module's entry point: its table of plain C calls
// (pdf_module_abi.h), each rebuilding the program's records and drawing
// them, and never letting an exception out to the program.
#include "host/pdf/module_drawing.h"
#include "host/pdf/pdf_module_abi.h"
#include "modules/program_module.h"

namespace {

void Report(const PdfAbiReport* facts, const PdfAbiOut* out) noexcept {
  AnswerPdf(*out, [facts](std::string& error) {
    const PdfReportCopy copy(*facts);
    return MakePdfReport(copy.facts, error);
  });
}

void Printout(const PdfAbiPicture* page, int paper, const PdfAbiOut* out) noexcept {
  AnswerPdf(*out, [page, paper](std::string& error) { return MakePrintoutPdf(FromAbi(*page), PaperFromAbi(paper), error); });
}

constexpr PdfModuleCalls kCalls{kPdfModuleVersion, Report, Printout};

}  // namespace

VELMOR_MODULE_TABLE(kCalls)
