// The PDF report as the page makes it (web_pdf.cpp): laid out by the
// records program, written by the page. withLeads: the strip is a record's,
// the one the records program gave last, and the PDF ends in the page of
// the record's leads.
#pragma once
#include <string>

#include "host/pdf/pdf_report.h"

// The PDF's bytes; empty, with error set, when it cannot be made.
std::string RenderPagePdf(const PdfReportFacts& facts, bool withLeads, std::string& error);
