// Services only; a comment about pc.console and a local named "display" are
// no use of a device.
#include "platform/pc.h"
void Paint(Pc& pc) {
  const int display = WhereX(pc);
  SetTextAttr(pc, static_cast<unsigned char>(display));
  GotoXY(pc, 1, 1);  // pc.console.attr is kept
}
