// libFuzzer target: the headless key-script parser over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/headless/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto script = ParseKeyScript(text, error);
  if (!script) {
    if (error.empty()) std::abort();  // every refusal says why
    return 0;
  }
  // Keys come in time order, and nothing lies before the start.
  std::uint64_t last = 0;
  for (const ScriptKey& k : script->keys) {
    if (k.availableAt < last) std::abort();
    last = k.availableAt;
  }
  std::size_t keysBefore = 0;
  for (const ScriptSnap& s : script->snaps) {
    if (s.afterKeys < keysBefore || s.afterKeys > script->keys.size()) std::abort();
    keysBefore = s.afterKeys;
    if (s.afterKeys > 0 && s.timed && s.at < script->keys[s.afterKeys - 1].availableAt) std::abort();
    // A snapshot name never leads out of the snapshot directory.
    if (s.name.empty() || s.name == "." || s.name == ".." || s.name.find('/') != std::string::npos ||
        s.name.find('\0') != std::string::npos)
      std::abort();
  }
  return 0;
}
