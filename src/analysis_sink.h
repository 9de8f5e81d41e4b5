// Where a host that wants them hears of finished analyses: told once for
// each analysis whose report was written, with everything it measured.
#pragma once
#include <string>

#include "records.h"

class AnalysisSink {
 public:
  virtual ~AnalysisSink() = default;
  // Each time a report is written, before AnalysisDone: the name it was
  // written under in the current directory, and the name the record number
  // gives when that was another record's report and an alias was taken.
  virtual void ReportWritten(const std::string& name, const std::string& displaced) {
    (void)name;
    (void)displaced;
  }
  virtual void AnalysisDone(const Measurement& m, const ConfirmedHeader& header) = 0;
};
