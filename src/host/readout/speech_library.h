// libspeechd, loaded when the first sentence is to be said. Linked at start
// it brings GLib into every run, for speech that only --speak asks for.
#pragma once
#include <libspeechd.h>

#include <string>

// The calls the speech thread makes, as the library has them.
struct SpeechCalls {
  decltype(&spd_open2) open2;
  decltype(&spd_set_language) setLanguage;
  decltype(&spd_say) say;
  decltype(&spd_close) close;
};

// The library's calls, loaded on the first call and kept for the run; null,
// with error set, when libspeechd cannot be loaded.
const SpeechCalls* LoadSpeech(std::string& error);
