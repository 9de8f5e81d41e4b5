#include "shell/start_replay.h"

#include "shell/cardiogram_file.h"
#include "workstation.h"

void StartReplay(Workstation& ws) {
  if (!OpenCardiogram(ws)) return;
}
