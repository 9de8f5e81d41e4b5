// A PDF report's facts as bytes and back, for handing them between two of
// the page's programs, which share no memory: the workstation's, where the
// analysis is, and the records program, which lays the report out (with
// its record's leads) as the velmor-pdf module does on the desktop. The
// fields are those the module's table takes, by the same lists
// (pdf_module_abi.h), in their order; the page of leads is not among them.
#pragma once
#include <string>
#include <string_view>

#include "host/pdf/pdf_report.h"

std::string ReportFactsBytes(const PdfReportFacts& facts);

// The facts read back, and the records they refer to.
struct ReportFactsHeld {
  Measurement m;
  ConfirmedHeader header;
  PdfReportFacts facts{m, header, std::nullopt, {}, {}, Paper::A4};
  ReportFactsHeld() = default;
  ReportFactsHeld(const ReportFactsHeld&) = delete;
  ReportFactsHeld& operator=(const ReportFactsHeld&) = delete;
};
// False when the bytes are not ReportFactsBytes's whole.
bool ReportFactsFromBytes(std::string_view bytes, ReportFactsHeld& held);
