// The framed text-mode window in which the user walks drives and directories
// and picks one file that matches a mask.
#pragma once
#include <string>

struct ChooserSettings;
struct Pc;

// The full path of the chosen file, or the empty text when the user left
// with Esc or F10. Leaving, and taking a file when the settings say so, goes
// back to the program's own directory.
std::string FileChooser(Pc& pc, const ChooserSettings& settings, const std::string& programDir);
