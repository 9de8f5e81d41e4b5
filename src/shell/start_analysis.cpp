#include "shell/start_analysis.h"

#include "measure/amplitude_measure.h"
#include "measure/analysis_screens.h"
#include "measure/interval_measure.h"
#include "measure/results_screen.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "shell/cardiogram_file.h"
#include "shell/patient_form.h"
#include "textui/key_input.h"
#include "shell/workstation.h"

void StartAnalysis(Workstation& ws) {
  Pc& pc = ws.pc;
  // Read once: a second pass of the form offers the same clock values.
  const CurrentDateParts parts = MakeDateParts(ReadClock(pc));
  if (!OpenCardiogram(ws)) return;
  AnalyseCardiogram(ws, parts);
}

void AnalyseCardiogram(Workstation& ws, const CurrentDateParts& parts) {
  Pc& pc = ws.pc;
  FormOutcome outcome;
  do {
    outcome = PatientForm(ws, parts);
  } while (outcome == FormOutcome::Again);
  if (outcome == FormOutcome::BackToMainLoop) return;

  Measurement& m = ws.measurement;
  OpenAnalysisGraphics(pc, m);
  DrawIntervalScreen(pc, m);
  MeasureIntervals(pc, m, ws.analyses);
  if (!m.GoOn) return;
  // The values stay on the screen until a key; that key's wait takes one
  // code, so an extended key leaves its scan code for the next screen.
  WaitKey(pc);
  ClearDevice(pc);
  DrawAmplitudeScreen(pc, m);
  MeasureAmplitudes(pc, m, ws.analyses);
  if (!m.GoOn) return;
  WaitKey(pc);
  ClearDevice(pc);
  ShowResults(pc, ws.PrinterOut, ws.analyses, m, ws.confirmed);
}
