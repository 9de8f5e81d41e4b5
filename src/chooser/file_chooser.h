// The framed text-mode window in which the user walks drives and directories
// and picks one file that matches a mask.
#pragma once
#include <string>

struct ChooserSettings;
struct Workstation;

// The full path of the chosen file, or the empty text when the user left
// with Esc or F10.
std::string FileChooser(Workstation& ws, const ChooserSettings& settings);
