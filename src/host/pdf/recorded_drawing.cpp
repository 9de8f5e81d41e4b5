/*
 * Records the report's drawing calls as named commands with their numbers, then writes them as
 * JSON for replay elsewhere. The drawing methods append to one list through Add, so replay order
 * is call order. TextWidth alone records nothing: it answers the layout from the font's advance
 * widths.
 */
#include "host/pdf/recorded_drawing.h"

#include "host/common/json_text.h"
#include "host/pdf/layout_page.h"
#include "host/pdf/layout_report.h"

void RecordedDrawing::Add(const char* name, std::vector<double> numbers, std::string text, bool isText) {
  commands_.push_back({name, std::move(numbers), std::move(text), isText});
}

void RecordedDrawing::Text(double x, double y, std::string_view utf8, double points, bool bold) {
  Add("text", {x, y, points, bold ? 1.0 : 0.0}, std::string(utf8), true);
}

double RecordedDrawing::TextWidth(std::string_view utf8, double points, bool bold) {
  // Ems times the point size gives points, then millimetres: 2.5 ems at 10 points is 25 points,
  // divided by kPointsPerMm.
  return (bold ? bold_ : regular_).Ems(utf8) * points / kPointsPerMm;
}

std::string RecordedDrawing::Json() const {
  std::string out = "[";
  for (const Command& c : commands_) {
    // A size above 1 means a command already follows the opening bracket, so a comma is due.
    if (out.size() > 1) out += ",\n";
    out += "[\"";
    out += c.name;
    out += '"';
    // Four decimals of a millimetre are far below what paper shows.
    for (double v : c.numbers) out += "," + JsonFixed(v, 4);
    // Decided by the flag, not by the text's length, so an empty text still gets its string.
    if (c.isText) out += "," + JsonString(c.text);
    out += ']';
  }
  return out + "]";
}

std::string RecordedReportJson(const PdfReportFacts& facts) {
  RecordedDrawing drawing(kDejaVuSans, kDejaVuSansBold);
  DrawReport(drawing, facts);
  const PdfDocumentInfo info = ReportInfo(facts);
  return "{\"commands\":" + drawing.Json() + ",\n\"info\":{\"title\":" + JsonString(info.title) +
         ",\"author\":" + JsonString(info.author) + ",\"creator\":" + JsonString(info.creator) +
         ",\"created\":" + JsonString(info.created) + ",\"keywords\":" + JsonString(info.keywords) + "}}";
}
