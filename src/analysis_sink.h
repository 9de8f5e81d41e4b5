// Where a host that wants them hears of finished analyses: told once for
// each analysis whose report was written, with everything it measured.
#pragma once
#include <string>

#include "records.h"

struct Pc;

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
  // Each time a report is written, after AnalysisDone: the report `name`
  // lies whole in pc's current directory, and a host that keeps something
  // beside it (the PDF report) does so now.
  virtual void KeepBesideReport(Pc& pc, const std::string& name, const Measurement& m, const ConfirmedHeader& header) {
    (void)pc, (void)name, (void)m, (void)header;
  }
};
