#include "host/readout/speech_out.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "host/readout/speech_library.h"

struct SpeechOut::State {
  std::mutex lock;
  std::condition_variable wake, finished;
  std::deque<Utterance> queue;
  bool stop = false, done = false;
  std::function<void(const std::string&)> complain;
};

namespace {
// How long the program's end waits for a server still being talked to.
constexpr auto kEndWait = std::chrono::milliseconds(500);
// Sentences not yet said beyond this are old news.
constexpr std::size_t kMostWaiting = 64;

void Talk(const std::shared_ptr<SpeechOut::State>& s) {
  // A server gone away makes a write fail here rather than end the program.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  const SpeechCalls* spd = nullptr;
  SPDConnection* connection = nullptr;
  std::string language;
  bool gone = false;
  for (;;) {
    Utterance next;
    {
      std::unique_lock<std::mutex> held(s->lock);
      s->wake.wait(held, [&] { return s->stop || !s->queue.empty(); });
      // At the end what is still waiting is said, within the end's wait.
      if (s->queue.empty()) break;
      next = std::move(s->queue.front());
      s->queue.pop_front();
    }
    if (gone) continue;
    if (!connection) {
      std::string missing;
      spd = LoadSpeech(missing);
      if (!spd) {
        s->complain("no speech: " + missing + "; going on without it");
        gone = true;
        continue;
      }
      char* error = nullptr;
      // The server is started where none runs, but not for an address the
      // user gave: that names a server of their own.
      const bool autospawn = std::getenv("SPEECHD_ADDRESS") == nullptr;
      connection = spd->open2("velmor", "main", nullptr, SPD_MODE_SINGLE, nullptr, autospawn, &error);
      if (!connection) {
        std::string why = error ? error : "no reason given";
        std::replace(why.begin(), why.end(), '\n', ' ');
        while (!why.empty() && why.back() == ' ') why.pop_back();
        s->complain("no speech: speech-dispatcher cannot be reached (" + why + "); going on without it");
        std::free(error);
        gone = true;
        continue;
      }
    }
    bool ok = true;
    if (next.language != language) {
      ok = spd->setLanguage(connection, next.language.c_str()) == 0;
      if (ok) language = next.language;
    }
    if (ok) ok = spd->say(connection, next.interrupts ? SPD_TEXT : SPD_MESSAGE, next.text.c_str()) >= 0;
    if (!ok) {
      s->complain("no more speech: speech-dispatcher stopped answering; going on without it");
      spd->close(connection);
      connection = nullptr;
      gone = true;
    }
  }
  if (connection) spd->close(connection);
  std::lock_guard<std::mutex> held(s->lock);
  s->done = true;
  s->finished.notify_all();
}
}  // namespace

SpeechOut::SpeechOut(std::function<void(const std::string&)> complain) : state_(std::make_shared<State>()) {
  state_->complain = std::move(complain);
  std::thread(Talk, state_).detach();
}

SpeechOut::~SpeechOut() {
  std::unique_lock<std::mutex> held(state_->lock);
  state_->stop = true;
  state_->wake.notify_all();
  // A hung server keeps its thread; the state it uses lives on with it.
  state_->finished.wait_for(held, kEndWait, [&] { return state_->done; });
}

void SpeechOut::Say(const Utterance& utterance) {
  std::lock_guard<std::mutex> held(state_->lock);
  auto& q = state_->queue;
  if (q.size() >= kMostWaiting) q.pop_front();
  q.push_back(utterance);
  state_->wake.notify_all();
}
