// Everything that lives for the whole run, made once by the program entry and
// passed by reference, so that a test can build a fresh one.
#pragma once
#include <cstdint>
#include <string>

#include "platform/pc.h"
#include "platform/text_channel.h"
#include "records.h"
#include "textui/screen_store.h"

class AnalysisSink;

struct Workstation {
  explicit Workstation(Pc& machine, AnalysisSink* sink = nullptr) : pc(machine), analyses(sink) {}
  Pc& pc;
  // What the program hands the host beside the PC's own devices: the host
  // that hears of finished analyses (none: no one), and the channel
  // printouts go out on.
  AnalysisSink* analyses;
  TextChannel PrinterOut;
  ScreenStore screens;
  ChooserSettings chooser;
  std::string ProgramDir;  // the directory of the program's own file

  PatientHeader header;
  ConfirmedHeader confirmed;
  // The trace and what is measured on it; reset at the top of every pass of
  // the main loop.
  Measurement measurement;

  MenuItems MainMenuItems;
  std::string ClockText;
  std::uint16_t MemoryFigure = 0;
};
