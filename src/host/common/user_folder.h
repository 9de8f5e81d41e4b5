// A plain `velmor` that is installed cannot write its own directory, where
// reports and printouts go: it works in the user's own folder instead, as the
// desktop entry starts it (VELMOR_DIR, default ~/Velmor, with the installed
// sample cardiograms copied in the first time).
#pragma once
#include <string>

#include "host/common/host_options.h"

// Sets options.home to the user's folder when no home was given and the
// executable's directory cannot be written. Returns a line saying so, or the
// empty text when the home stays as it was.
std::string SettleUserFolder(HostOptions& options);
