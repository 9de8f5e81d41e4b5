#include "shell/cardiogram_file.h"

#include "workstation.h"

// Until the file chooser is in place no cardiogram can be chosen.
bool OpenCardiogram(Workstation&) { return false; }
void LoadCardiogram(Workstation&, const std::string&) {}
