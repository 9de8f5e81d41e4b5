#include "host/readout/speech_out.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "host/readout/speech_library.h"

struct SpeechOut::State {
  std::mutex lock;
  std::condition_variable wake, finished;
  std::deque<Utterance> queue;
  bool stop = false, done = false;
  // Speech has ended and been said to have ended: nothing more is said.
  bool gone = false;
  // While a call to the server is under way: when it began.
  std::optional<std::chrono::steady_clock::time_point> callSince;
  std::function<void(const std::string&)> complain;

  // Says why speech ends, once, whichever thread finds it out first.
  void End(const std::string& why) {
    std::lock_guard<std::mutex> held(lock);
    EndHeld(why);
  }
  void EndHeld(const std::string& why) {
    if (gone) return;
    gone = true;
    complain(why);
  }
  // A call the server has left unanswered this long means a server that
  // accepted the connection and never answers (a hung one, or something
  // else listening on its socket).
  void EndIfUnansweredHeld(std::chrono::steady_clock::duration most) {
    if (callSince && std::chrono::steady_clock::now() - *callSince >= most)
      EndHeld("no speech: speech-dispatcher does not answer; going on without it");
  }
};

namespace {
// How long the program's end waits for a server still being talked to.
constexpr auto kEndWait = std::chrono::milliseconds(500);
// Sentences not yet said beyond this are old news.
constexpr std::size_t kMostWaiting = 64;
// How long a call may go unanswered before the server counts as hung.
constexpr auto kAnswerWait = std::chrono::seconds(2);

// Runs one call to the server, noted as under way while it runs.
template <typename Call>
auto Timed(SpeechOut::State& s, Call call) {
  {
    std::lock_guard<std::mutex> held(s.lock);
    s.callSince = std::chrono::steady_clock::now();
  }
  auto result = call();
  std::lock_guard<std::mutex> held(s.lock);
  s.callSince.reset();
  return result;
}

void Talk(const std::shared_ptr<SpeechOut::State>& s) {
  // A server gone away makes a write fail here rather than end the program.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  const SpeechCalls* spd = nullptr;
  SPDConnection* connection = nullptr;
  std::string language;
  for (;;) {
    Utterance next;
    {
      std::unique_lock<std::mutex> held(s->lock);
      s->wake.wait(held, [&] { return s->stop || !s->queue.empty(); });
      // At the end what is still waiting is said, within the end's wait.
      if (s->queue.empty()) break;
      next = std::move(s->queue.front());
      s->queue.pop_front();
      if (s->gone) continue;
    }
    if (!connection) {
      std::string missing;
      spd = LoadSpeech(missing);
      if (!spd) {
        s->End("no speech: " + missing + "; going on without it");
        continue;
      }
      char* error = nullptr;
      // The server is started where none runs, but not for an address the
      // user gave: that names a server of their own.
      const bool autospawn = std::getenv("SPEECHD_ADDRESS") == nullptr;
      connection = Timed(*s, [&] { return spd->open2("velmor", "main", nullptr, SPD_MODE_SINGLE, nullptr, autospawn, &error); });
      if (!connection) {
        std::string why = error ? error : "no reason given";
        std::replace(why.begin(), why.end(), '\n', ' ');
        while (!why.empty() && why.back() == ' ') why.pop_back();
        s->End("no speech: speech-dispatcher cannot be reached (" + why + "); going on without it");
        std::free(error);
        continue;
      }
    }
    bool ok = true;
    if (next.language != language) {
      ok = Timed(*s, [&] { return spd->setLanguage(connection, next.language.c_str()); }) == 0;
      if (ok) language = next.language;
    }
    if (ok)
      ok = Timed(*s, [&] { return spd->say(connection, next.interrupts ? SPD_TEXT : SPD_MESSAGE, next.text.c_str()); }) >= 0;
    if (!ok) {
      s->End("no more speech: speech-dispatcher stopped answering; going on without it");
      spd->close(connection);
      connection = nullptr;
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
  // One that has not answered by now never will for this run: said so.
  if (!state_->finished.wait_for(held, kEndWait, [&] { return state_->done; }))
    state_->EndIfUnansweredHeld(std::chrono::steady_clock::duration::zero());
}

void SpeechOut::Say(const Utterance& utterance) {
  std::lock_guard<std::mutex> held(state_->lock);
  state_->EndIfUnansweredHeld(kAnswerWait);
  if (state_->gone) return;
  auto& q = state_->queue;
  if (q.size() >= kMostWaiting) q.pop_front();
  q.push_back(utterance);
  state_->wake.notify_all();
}
