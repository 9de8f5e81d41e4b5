// Snapshot files: NAME.txt, NAME.attr, NAME.png and NAME.json.
#pragma once
#include <string>

#include "platform/host_port.h"

struct Display;

// The longest file name a snapshot NAME makes while it is written:
// NAME.attr or NAME.json with a temporary suffix.
inline constexpr std::size_t kSnapNameExtra = 5 + 7;

// Returns false with `error` set when a file cannot be written. A readout
// (one JSON object) goes into NAME.json as "readout" when given.
bool WriteSnapshot(const std::string& dir, const std::string& name, const Display& display,
                   const LocalTime& clock, std::string& error, const std::string& readoutJson = {});
