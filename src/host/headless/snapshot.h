// Snapshot files: NAME.txt, NAME.attr, NAME.png and NAME.json.
#pragma once
#include <string>

#include "platform/host_port.h"

struct Display;

// Returns false with `error` set when a file cannot be written.
bool WriteSnapshot(const std::string& dir, const std::string& name, const Display& display,
                   const LocalTime& clock, std::string& error);
