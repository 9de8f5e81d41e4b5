// Where a host that wants them hears of finished analyses: told once for
// each analysis whose report was written, with everything it measured.
#pragma once
#include "records.h"

class AnalysisSink {
 public:
  virtual ~AnalysisSink() = default;
  virtual void AnalysisDone(const Measurement& m, const ConfirmedHeader& header) = 0;
};
