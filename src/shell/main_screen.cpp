#include "shell/main_screen.h"

#include <cstdio>

#include "shell/program_texts.h"
#include "textui/key_input.h"
#include "textui/menu_select.h"
#include "textui/text_output.h"
#include "shell/workstation.h"

void ResetMeasurementState(Workstation& ws) {
  ws.measurement.GoOn = true;
  ws.measurement.AmplitudeScale = 0;
  for (auto& t : ws.measurement.values.DurationText) t = "0";
  for (auto& t : ws.measurement.values.AmplitudeText) t = "0";
  ws.measurement.values.PulseText = "0";
}

void DrawMainScreen(Workstation& ws) {
  Pc& pc = ws.pc;
  FillCells(pc, 0, 0, 79, 24, 176, 0x0F);
  FillCells(pc, 0, 0, 79, 0, 219, 0x07);
  FillCells(pc, 0, 24, 79, 24, 219, 0x07);
  PutText(pc, 0, 0, 0x74, kTitleText);
  ws.MemoryFigure = static_cast<std::uint16_t>(MemAvail(pc) / 1000 + 24);
  SetBackground(pc, 7);
  char ram[32];
  std::snprintf(ram, sizeof ram, "RAM: %3u Kb", static_cast<unsigned>(ws.MemoryFigure));
  WriteAt(pc, 57, 1, 1, ram);
  PutText(pc, 5, 24, 0x71, "С помощью курсорных клавиш выберите нужный пункт меню и нажмите ввод."_cp);
  DrawBox(pc, 14, 4, 67, 7, "", 15, 1);
  WriteAt(pc, 21, 5, 10, "Электрокардиографическая система ver 1.7"_cp);
  WriteAt(pc, 25, 6, 15, kCreditLine);
  CursorOff(pc);
}

int RunMainMenu(Workstation& ws) {
  auto& items = ws.MainMenuItems;
  items[1] = "      Регистрация ЭКГ      "_cp;
  items[2] = "  Анализ ранее снятой экг  "_cp;
  items[3] = "  Имитация   кардиограммы  "_cp;
  items[4] = "  Тестирование аппаратуры  "_cp;
  items[5] = "    Выход из программы     "_cp;
  return MenuSelect(ws.pc, 1, items, 5, 28, 12, 0x1E, MakeAttr(15, 2), " Главное  меню "_cp);
}

void ShowBoardMessage(Workstation& ws) {
  Pc& pc = ws.pc;
  FillCells(pc, 0, 0, 79, 24, 176, 0x0F);
  DrawBox(pc, 15, 6, 66, 15, "", 15, 4);
  WriteAt(pc, 21, 9, 15, "Проверьте правильность подключения платы"_cp);
  WriteAt(pc, 21, 11, 15, "         АЦП к вашему компьютеру."_cp);
  WaitKey(pc);
}
