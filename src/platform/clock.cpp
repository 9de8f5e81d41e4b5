#include "platform/clock.h"

#include "platform/pc.h"

LocalTime ReadClock(Pc& pc) { return pc.host.Now(); }

void Delay(Pc& pc, std::uint16_t ms) {
  PresentIfChanged(pc);
  ++pc.activity;
  if (ms == 0) return;
  if (int code = pc.host.Delay(ms)) throw ProgramExit{code};
}
