// Speech through speech-dispatcher: the readout's sentences and the text
// screen's meaning said aloud. A thread of its own talks to the server, so
// a slow or hung server never holds the program up; a server that is
// missing or stops answering is said once through complain and speech ends
// there, the program going on. The server is the user's own
// (SPEECHD_ADDRESS or speech-dispatcher's default, started where it is not
// running).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "host/readout/readout.h"

class SpeechOut {
 public:
  explicit SpeechOut(std::function<void(const std::string&)> complain);
  ~SpeechOut();
  SpeechOut(const SpeechOut&) = delete;
  SpeechOut& operator=(const SpeechOut&) = delete;

  // Queued for the server, which cuts off a sentence that interrupts when
  // the next one comes (speech-dispatcher's "text" priority).
  void Say(const Utterance& utterance);

  struct State;

 private:
  std::shared_ptr<State> state_;
};
