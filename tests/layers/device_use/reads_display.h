// Reaching through the workstation is still the PC's field.
#pragma once
#include "shell/workstation.h"
inline int Column(Workstation& ws) { return ws.pc . display.cursorCol; }
