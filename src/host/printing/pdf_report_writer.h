// Keeps a PDF report beside every report file the program writes: same
// name with ".pdf", in the same directory, taken through the same DOS
// services (so it lands where the report did and under the same naming
// rules), written to a new temporary file and moved over its name once
// whole. A PDF that cannot be made or written leaves nothing behind, is
// said on standard error, and never turns the written report into a
// failure. With a print queue, each PDF also goes there as a job.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analysis_sink.h"
#include "host/pdf/pdf_report.h"

struct PdfReportSettings {
  Paper paper = Paper::A4;
  // Prints each PDF (on a CUPS queue) under the title given; false, with
  // error set, when it could not. Empty: the PDFs are not printed.
  std::function<bool(std::string_view pdf, const std::string& title, std::string& error)> print;
  // Makes the PDF (RenderPdfReport, the velmor-pdf module's; the page has
  // its own).
  std::function<std::string(const PdfReportFacts& facts, std::string& error)> render = RenderPdfReport;
};

// What became of one PDF: the DOS path it was written to (code page 866),
// or why not; and, when it was to be printed, why it was not.
struct PdfOutcome {
  std::string file;
  std::string error;
  // The DOS path the PDF would have had, when a file this program did not
  // write for this record held it and an alias was taken instead.
  std::string displaced;
  std::string report;  // the report it lies beside, in the current directory
  bool printRequested = false;
  std::string printError;
};

// The PDF's name beside the report of that name: ".inf" becomes ".pdf", so a
// report that took an alias has its PDF under the same alias.
std::string PdfReportName(std::string_view reportName);
// The readout's line for a PDF that took an alias, beside its report's
// ("report written: 7_98.inf, its PDF as 7_98~1.pdf (...)"); empty for any
// other outcome.
std::string PdfAliasReadout(const PdfOutcome& outcome);
// The stem of the temporary files a PDF is written through (TemporaryName).
inline constexpr std::string_view kPdfTemporaryStem = "VELMP";

class PdfReportWriter : public AnalysisSink {
 public:
  explicit PdfReportWriter(PdfReportSettings settings) : settings_(std::move(settings)) {}
  void AnalysisDone(const Measurement&, const ConfirmedHeader&) override {}
  void KeepBesideReport(Pc& pc, const std::string& report, const Measurement& m, const ConfirmedHeader& header) override;
  // Told of every PDF written or not, after it: the results file listens.
  std::function<void(const PdfOutcome&)> onOutcome;
  // The record around the cardiogram loaded last, for the report's page of
  // leads; nullptr where it is no record's or a record of one lead.
  void NoteLeads(std::shared_ptr<const LeadPage> leads) { leads_ = std::move(leads); }
  // The landscape sheet that page is laid out for.
  PaperSize LeadSheet() const { return LeadSheetOf(settings_.paper); }
  static PaperSize LeadSheetOf(Paper paper) {
    return paper == Paper::Letter ? PaperSize{279.4, 215.9} : PaperSize{297, 210};
  }

 private:
  PdfReportSettings settings_;
  std::shared_ptr<const LeadPage> leads_;
};
