#include "shell/start_analysis.h"

#include "measure/analysis_screens.h"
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

  OpenAnalysisGraphics(ws.pc, ws.measurement);
  DrawIntervalScreen(ws.pc, ws.measurement);
  // The measurements will run here; until then the screen waits for a key.
  WaitKey(pc);
  GraphClose(pc);
}
