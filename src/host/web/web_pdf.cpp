// RenderPdfReport in the page, where there is no cairo: the report's facts
// go to the records program, which lays the report out with the desktop's
// layout (and the page of the record's leads, for a record's strip) on a
// RecordedDrawing, as the velmor-pdf module draws it on the desktop, and the
// page replays the drawing into a PDF with pdf-lib, DejaVu Sans embedded
// (page.js, velmor.makePdf). The layout stays out of this program, whose
// start would otherwise wait for it.
#include "host/web/web_pdf.h"

#include <emscripten.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/pdf/report_facts_bytes.h"

namespace {

// The page writes the PDF's bytes to path and answers 1, or its error line
// and answers 0.
EM_JS(int, BrowserMakePdf, (const std::uint8_t* facts, int length, int withLeads, const char* path), {
  var bytes = HEAPU8.slice(facts, facts + length), name = UTF8ToString(path);
  return Asyncify.handleSleep(function(wakeUp) {
    Module.velmor.makePdf(bytes, withLeads !== 0)
        .then(function(pdf) {
          FS.writeFile(name, pdf);
          wakeUp(1);
        })
        .catch(function(err) {
          FS.writeFile(name, String(err && err.message || err));
          wakeUp(0);
        });
  });
});

}  // namespace

std::string RenderPagePdf(const PdfReportFacts& facts, bool withLeads, std::string& error) {
  const std::string bytes = ReportFactsBytes(facts);
  const char* path = "/tmp/velmor-report.pdf";
  const bool made = BrowserMakePdf(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                                   withLeads ? 1 : 0, path) != 0;
  std::string pdf;
  if (std::FILE* in = std::fopen(path, "rb")) {
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) pdf.append(chunk, n);
    std::fclose(in);
  }
  unlink(path);
  if (made && !pdf.empty()) return pdf;
  error = "the PDF could not be drawn: " + (pdf.empty() ? std::string("the page gave no PDF") : pdf);
  return {};
}

// The desktop's call, for the writer's default: a PDF without the page of
// leads (the page's writer is given RenderPagePdf with the strip's own).
std::string RenderPdfReport(const PdfReportFacts& facts, std::string& error) {
  return RenderPagePdf(facts, false, error);
}
