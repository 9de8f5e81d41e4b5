#include "shell/main_loop.h"

#include <cstdio>
#include <string>

#include "chooser/drive_list.h"
#include "print/printer_out.h"
#include "shell/cardiogram_file.h"
#include "shell/main_screen.h"
#include "shell/program_texts.h"
#include "shell/start_analysis.h"
#include "shell/start_replay.h"
#include "textui/screen_store.h"
#include "shell/workstation.h"

namespace {
constexpr std::uint8_t kUserScreen = 1;

std::string TwoDigits(int v) {
  char s[8];
  std::snprintf(s, sizeof s, "%02d", v);
  return s;
}

void Greet(Workstation& ws) {
  Pc& pc = ws.pc;
  std::string banner("■ "_cp);
  banner.append(kProgramName).append(" ").append(kVersion).append(kBannerCredit);
  ProgramConsoleLine(pc, banner);
  std::string cpu("■ Обнаружен: "_cp);
  cpu.append(ProcessorName(pc)).append(", ").append(std::to_string(ProcessorMhz(pc))).append("MHz");
  ProgramConsoleLine(pc, cpu);
}

void Leave(Workstation& ws) {
  Pc& pc = ws.pc;
  SetBackground(pc, 0);
  SetForeground(pc, 7);
  RestoreScreen(pc, ws.screens, kUserScreen);
  ProgramConsoleLine(pc, std::string("■ Нормальное завершение - "_cp) + ws.ClockText);
}
}  // namespace

void StartUp(Workstation& ws) {
  BindPrinter(ws.pc, ws.PrinterOut, 1);
  NoteProgramDir(ws);
  Greet(ws);
  SaveScreen(ws.pc, ws.screens, kUserScreen);
  FillChooserSettings(ws.chooser);
}

void MainLoop(Workstation& ws) {
  for (;;) {
    ResetMeasurementState(ws);
    LocalTime now = ReadClock(ws.pc);
    ws.ClockText = TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
    DrawMainScreen(ws);
    switch (RunMainMenu(ws)) {
      case 1:
      case 4:
        ShowBoardMessage(ws);
        break;
      case 2:
        StartAnalysis(ws);
        break;
      case 3:
        StartReplay(ws);
        break;
      default:  // item 5, Esc, and anything else
        Leave(ws);
        return;
    }
  }
}

int RunWorkstation(Pc& pc, AnalysisSink* analyses) {
  try {
    Workstation ws(pc, analyses);
    StartUp(ws);
    MainLoop(ws);
    return 0;
  } catch (const ProgramExit& e) {
    return e.code;
  }
}
