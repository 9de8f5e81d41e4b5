// The PDF report's layout, drawn on any Drawing: its page (or pages, where
// the text runs on) of the analysis, and the landscape page of the record's
// leads where it has one.
#pragma once
#include <string>

#include "host/pdf/drawing.h"
#include "host/pdf/pdf_report.h"

void DrawReport(Drawing& d, const PdfReportFacts& facts);

// The document information every report's PDF carries (UTF-8): the record
// and patient as its title, the doctor as its author, the program, the
// moment of the analysis (YYYY-MM-DDTHH:MM:SS) and the keywords that name
// its record number (PdfRecordKeywords).
struct PdfDocumentInfo {
  std::string title, author, creator, created, keywords;
};
PdfDocumentInfo ReportInfo(const PdfReportFacts& facts);
