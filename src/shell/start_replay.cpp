#include "shell/start_replay.h"

#include "measure/analysis_screens.h"
#include "measure/trace_plot.h"
#include "platform/colours.h"
#include "platform/cp866.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "shell/cardiogram_file.h"
#include "textui/key_input.h"
#include "textui/text_output.h"
#include "shell/workstation.h"

namespace {
constexpr int kStepDelayMs = 10;
}  // namespace

void StartReplay(Workstation& ws) {
  Pc& pc = ws.pc;
  // A plain screen for the file chooser to open over.
  FillCells(pc, 0, 0, 79, 24, 176, 0x0F);
  if (!OpenCardiogram(ws)) return;
  ReplayTrace(ws);
}

void ReplayTrace(Workstation& ws) {
  Pc& pc = ws.pc;
  GraphOpen(pc);
  SetColour(pc, kRed);
  SetFillStyle(pc, kSolidFill, kLightGrey);
  SetDarkBlueBackground(pc);
  Bar(pc, 10, 10, 630, 370);   // trace panel
  Bar(pc, 10, 380, 630, 470);  // caption panel
  BevelFrame(pc, 10, 10, 630, 370, 2, 0);
  BevelFrame(pc, 10, 380, 630, 470, 2, 0);
  BevelFrame(pc, 30, 400, 610, 450, 2, 1);  // the caption field, sunken
  SetColour(pc, kBlue);  // dark blue, as the background retuned it
  SetTextStyle(pc, 0, 0, 2);
  OutTextXY(pc, 150, 415, "Имитация кардиограммы"_cp);
  SetColour(pc, kRed);

  // A pass is never cut short: the key is looked at only once the trace has
  // been drawn to its end and the panel cleared.
  do {
    PlotTrace(pc, ws.measurement.trace, kStepDelayMs, kTraceBase, 60);
    Bar(pc, 10, 10, 630, 370);
  } while (!KeyPressed(pc));

  WaitKey(pc);
  GraphClose(pc);
}
