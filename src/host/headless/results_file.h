// The results file for scripts: every analysis whose report was written
// during the run, as one JSON document {"analyses": [...]}.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "analysis_sink.h"

// The heart-rate corrected Q-T in milliseconds by four formulas, from Q-T
// and R-R in pixels (345 a second); none when either is not positive.
struct CorrectedQt {
  double bazett = 0, fridericia = 0, framingham = 0, hodges = 0;
};
std::optional<CorrectedQt> CorrectQt(int qtPixels, int rrPixels);
// The same from Q-T and R-R in seconds.
std::optional<CorrectedQt> CorrectQtSeconds(double qtSeconds, double rrSeconds);

class ResultsFile : public AnalysisSink {
 public:
  void ReportWritten(const std::string& name, const std::string&) override { report_ = name; }
  void AnalysisDone(const Measurement& m, const ConfirmedHeader& header) override;
  std::string Json() const;
  // Writes the document to path through a temporary file beside it, so the
  // file is whole or as it was. False with a reason.
  bool Write(const std::string& path, std::string& error) const;

 private:
  std::vector<std::string> entries_;
  std::string report_;  // the name the latest report was written under
};
