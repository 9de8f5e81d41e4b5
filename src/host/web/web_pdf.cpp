// RenderPdfReport in the page, where there is no cairo: the report's own
// layout is recorded (RecordedDrawing, its text measured by the fonts'
// advance widths) and the page replays it into a PDF with pdf-lib, DejaVu
// Sans embedded (page.js, velmor.makePdf).
#include <emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/common/json_text.h"
#include "host/pdf/layout_report.h"
#include "host/pdf/pdf_report.h"
#include "host/pdf/recorded_drawing.h"

namespace {

// The page writes the PDF's bytes to path and answers 1, or its error line
// and answers 0.
EM_JS(int, BrowserMakePdf, (const char* commands, const char* info, const char* path), {
  var drawing = UTF8ToString(commands), facts = UTF8ToString(info), name = UTF8ToString(path);
  return Asyncify.handleSleep(function(wakeUp) {
    Module.velmor.makePdf(JSON.parse(drawing), JSON.parse(facts))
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

std::string InfoJson(const PdfDocumentInfo& info) {
  return "{\"title\":" + JsonString(info.title) + ",\"author\":" + JsonString(info.author) +
         ",\"creator\":" + JsonString(info.creator) + ",\"created\":" + JsonString(info.created) +
         ",\"keywords\":" + JsonString(info.keywords) + "}";
}

}  // namespace

std::string RenderPdfReport(const PdfReportFacts& facts, std::string& error) {
  RecordedDrawing drawing(kDejaVuSans, kDejaVuSansBold);
  DrawReport(drawing, facts);
  const char* path = "/tmp/velmor-report.pdf";
  const bool made = BrowserMakePdf(drawing.Json().c_str(), InfoJson(ReportInfo(facts)).c_str(), path) != 0;
  // Read with the C library: the program carries no streams, which would
  // double its size and lengthen its start.
  std::string bytes;
  if (std::FILE* in = std::fopen(path, "rb")) {
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, got);
    std::fclose(in);
  }
  unlink(path);
  if (made && !bytes.empty()) return bytes;
  error = "the PDF could not be drawn: " + (bytes.empty() ? std::string("the page gave no PDF") : bytes);
  return {};
}
