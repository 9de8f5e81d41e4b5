#include "host/common/speech_library.h"

#include "host/common/system_library.h"

namespace {
struct Loaded {
  SpeechCalls calls{};
  std::string error;  // empty when loaded
};

Loaded Load() {
  Loaded l;
  SystemLibrary library("libspeechd.so.2", "speech");
  SpeechCalls& c = l.calls;
  if (!library.Find("spd_open2", c.open2) || !library.Find("spd_set_language", c.setLanguage) ||
      !library.Find("spd_say", c.say) || !library.Find("spd_close", c.close))
    l.error = library.error;
  return l;
}
}  // namespace

const SpeechCalls* LoadSpeech(std::string& error) {
  static const Loaded loaded = Load();
  if (!loaded.error.empty()) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.calls;
}
