// Where a host that wants them hears of analyses: key by key while the
// measuring screens run (so that beside the screen it can say where the
// cursor stands and what it measures), and once for each analysis whose
// report was written, with everything it measured. Telling changes nothing
// the screens do; with no sink nothing is told.
#pragma once
#include <cstdint>
#include <string>

#include "records.h"

struct Pc;

enum class MeasuringScreen : std::uint8_t { Intervals, Amplitudes };

// A measuring cursor after one key: where it stands and what is marked. The
// column is the interval cursor's column or the amplitude cursor's right
// end; sample and level are the sample whose level it took (0 and 0 before
// the first Space). A mark set now would go where the cursor stands, shown
// or not.
struct CursorView {
  MeasuringScreen screen = MeasuringScreen::Intervals;
  bool shown = false;  // drawn by a Space and not wrapped away since
  int column = 0, sample = 0, level = 0;
  bool firstSet = false;  // the start (intervals) or the isoline (amplitudes)
  CursorMark first;
  int firstLevel = 0;
};

class AnalysisSink {
 public:
  virtual ~AnalysisSink() = default;
  // Measurement index (0-based) of the screen begins, on m's trace.
  virtual void MeasurementBegins(const Measurement& /*m*/, MeasuringScreen /*screen*/, int /*index*/) {}
  virtual void CursorMoved(const CursorView& /*view*/) {}
  // Its value is stored in m.values; a skipped one has its marks untaken.
  virtual void MeasurementStored(const Measurement& /*m*/, MeasuringScreen /*screen*/, int /*index*/) {}
  // The results screen stands drawn with these values.
  virtual void ResultsShown(const Measurement& /*m*/, const ConfirmedHeader& /*header*/) {}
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
