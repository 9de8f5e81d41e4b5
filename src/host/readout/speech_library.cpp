/*
 * Looks up four libspeechd functions by name at run time and hands out one shared table.
 */
#include "host/readout/speech_library.h"

#include "modules/system_library.h"

const SpeechCalls* LoadSpeech(std::string& error) {
  // Initialised once even if threads race; the first symbol not found ends the lookups with false.
  static const auto loaded = LoadCalls<SpeechCalls>("libspeechd.so.2", "speech", [](SystemLibrary& l, SpeechCalls& c) {
    return l.Find("spd_open2", c.open2) && l.Find("spd_set_language", c.setLanguage) && l.Find("spd_say", c.say) &&
           l.Find("spd_close", c.close);
  });
  return loaded.Get(error);
}
