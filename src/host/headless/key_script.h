// The headless key script: typed characters and {tokens}, laid out on a
// timeline of clock time from the start of the run.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_port.h"

struct ScriptKey {
  KeyEvent event;
  std::uint64_t availableAt;  // ms after the start
};

struct ScriptSnap {
  std::string name;
  std::size_t afterKeys;  // keys before it in the script
  bool timed;             // a {wait} lies between it and the key before it
  std::uint64_t at;       // ms after the start, for a timed snapshot
};

struct KeyScript {
  std::vector<ScriptKey> keys;
  std::vector<ScriptSnap> snaps;
};

// One {wait} and the sum of all of them are bounded, so that clock times stay
// far inside every counter that holds them (a day, and a week).
inline constexpr std::uint64_t kMaxWaitMs = 86'400'000;
inline constexpr std::uint64_t kMaxScriptMs = 7 * kMaxWaitMs;

// Parses a UTF-8 script; on a fault returns nothing and names it in `error`.
std::optional<KeyScript> ParseKeyScript(std::string_view utf8, std::string& error);
