// An app file that writes a console field itself instead of calling SetTextAttr.
#include "platform/pc.h"
void Paint(Pc& pc) { pc.console.attr = 0x1F; }
