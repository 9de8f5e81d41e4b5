// The results file for scripts: every analysis whose report was written
// during the run, as one JSON document {"analyses": [...]}.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "analysis_sink.h"
#include "host/readout/corrected_qt.h"
#include "host/printing/pdf_report_writer.h"
#include "host/records/record_strip.h"

class ResultsFile : public AnalysisSink {
 public:
  void ReportWritten(const std::string& name, const std::string&) override { report_ = name; }
  void AnalysisDone(const Measurement& m, const ConfirmedHeader& header) override;
  // What became of the PDF report of the latest analysis, at its latest
  // writing.
  void NotePdf(const PdfOutcome& outcome);
  // The record strip the program loaded last, or nullptr for a cardiogram
  // file of its own: an analysis of a record's strip lists the record's
  // beat labels inside it.
  void NoteStrip(std::shared_ptr<const RecordStrip> strip) { strip_ = std::move(strip); }
  std::string Json() const;
  // Writes the document to path through a temporary file beside it, so the
  // file is whole or as it was. False with a reason.
  bool Write(const std::string& path, std::string& error) const;

 private:
  std::vector<std::string> entries_;  // each up to its last field's line end
  std::vector<std::string> pdf_;      // its "pdf" object, or empty
  std::shared_ptr<const RecordStrip> strip_;
  std::string report_;  // the name the latest report was written under
};
