// Choosing, trying and loading a cardiogram file.
#pragma once
#include <string>

struct Workstation;

// Runs the file chooser, tries the chosen file and loads it. False when the
// user cancelled or the file cannot be opened; then nothing changes.
bool OpenCardiogram(Workstation& ws);
// Fills the patient header and the sample trace from the file; stops the
// program on an input or output failure.
void LoadCardiogram(Workstation& ws, const std::string& path);
