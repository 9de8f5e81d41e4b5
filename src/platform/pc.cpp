#include "platform/pc.h"

Pc::Pc(const HostServices& services, std::size_t heapBytes)
    : host(services.port), printer(services.printer) {
  dos.files = services.files;
  // The user's screen before the program starts: blanks in light grey.
  for (int i = 0; i < kTextBytes; i += 2) {
    display.colourText[i] = ' ';
    display.colourText[i + 1] = 0x07;
  }
  // The console starts with the attribute under the cursor, blink cleared.
  console.attr = PeekAttr(*this, 0) & 0x7F;
  InitArena(heap, heapBytes);
}

void PresentIfChanged(Pc& pc) {
  pc.display.consoleAttr = pc.console.attr;
  if (pc.presentedVersion == pc.display.version) return;
  pc.presentedVersion = pc.display.version;
  pc.host.Present(pc.display);
}
