// The velmor-pdf module as the program reaches it: only a table of the
// program's own version is taken, and the module's answers, a PDF or an
// error line, come back across its plain C calls.
#include <gtest/gtest.h>

#include <string>

#include "host/pdf/pdf_module_abi.h"
#include "host/pdf/printout_pdf.h"
#include "modules/program_module.h"

TEST(PdfModuleTest, ATableOfAnotherVersionIsRefusedWithOneLine) {
  const ProgramModule<PdfModuleCalls> other("velmor-pdf-other-version", kPdfModuleVersion);
  EXPECT_EQ(other.calls, nullptr);
  EXPECT_EQ(other.error, "the program's module velmor-pdf-other-version.so is not of this program's version");

  const ProgramModule<PdfModuleCalls> pdf("velmor-pdf", kPdfModuleVersion);
  ASSERT_NE(pdf.calls, nullptr) << pdf.error;
  EXPECT_EQ(pdf.calls->version, kPdfModuleVersion);
}

TEST(PdfModuleTest, ThePdfAndTheErrorLineComeBackFromTheModule) {
  Picture page;
  page.width = 16;
  page.height = 2;
  page.dpiX = page.dpiY = 72;
  page.index.assign(32, 0);
  page.index[5] = 1;
  std::string error;
  const std::string pdf = RenderPrintoutPdf(page, Paper::Letter, error);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
  EXPECT_EQ(error, "");

  EXPECT_EQ(RenderPrintoutPdf(Picture{}, Paper::A4, error), "");
  EXPECT_EQ(error, "the printout has no page to print");
}
