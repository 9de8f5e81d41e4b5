#include "shell/start_analysis.h"

#include "shell/cardiogram_file.h"
#include "workstation.h"

void StartAnalysis(Workstation& ws) {
  if (!OpenCardiogram(ws)) return;
}
