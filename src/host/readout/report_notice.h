// Tells the user on stderr when a report could not take the name its record
// number gives, because that file holds another record's report.
#pragma once
#include <string>

#include "analysis_sink.h"

class ReportNotice : public AnalysisSink {
 public:
  explicit ReportNotice(std::string program) : program_(std::move(program)) {}
  void ReportWritten(const std::string& name, const std::string& displaced) override;
  void AnalysisDone(const Measurement&, const ConfirmedHeader&) override {}

 private:
  std::string program_;
};
