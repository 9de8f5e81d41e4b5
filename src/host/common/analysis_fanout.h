// Several hosts' listeners on the one analysis hook the program gives: the
// results file, notices on stderr, the PDF report, and whatever else a front-end keeps.
#pragma once
#include <string>
#include <vector>

#include "analysis_sink.h"

class AnalysisFanout : public AnalysisSink {
 public:
  void Add(AnalysisSink& sink) { sinks_.push_back(&sink); }
  void MeasurementBegins(const Measurement& m, MeasuringScreen screen, int index) override {
    for (AnalysisSink* s : sinks_) s->MeasurementBegins(m, screen, index);
  }
  void CursorMoved(const CursorView& view) override {
    for (AnalysisSink* s : sinks_) s->CursorMoved(view);
  }
  void MeasurementStored(const Measurement& m, MeasuringScreen screen, int index) override {
    for (AnalysisSink* s : sinks_) s->MeasurementStored(m, screen, index);
  }
  void ResultsShown(const Measurement& m, const ConfirmedHeader& header) override {
    for (AnalysisSink* s : sinks_) s->ResultsShown(m, header);
  }
  void ReportWritten(const std::string& name, const std::string& displaced) override {
    for (AnalysisSink* s : sinks_) s->ReportWritten(name, displaced);
  }
  void AnalysisDone(const Measurement& m, const ConfirmedHeader& header) override {
    for (AnalysisSink* s : sinks_) s->AnalysisDone(m, header);
  }
  void KeepBesideReport(Pc& pc, const std::string& name, const Measurement& m, const ConfirmedHeader& header) override {
    for (AnalysisSink* s : sinks_) s->KeepBesideReport(pc, name, m, header);
  }

 private:
  std::vector<AnalysisSink*> sinks_;
};
