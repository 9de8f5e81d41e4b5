// The window's timing trace on standard error, when VELMOR_TRACE_LATENCY is
// set: the first picture, every picture shown, each key's time from its
// event to the picture it changed, and every time the program asks for a
// key. The benchmarks read these lines; they are off otherwise and cost a
// test of one flag.
#pragma once
#include <chrono>
#include <optional>

class LatencyTrace {
 public:
  using Clock = std::chrono::steady_clock;

  // Reads the environment; times count from start.
  void Start(Clock::time_point start);
  // A key event was taken from the window.
  void KeySeen();
  // The program asked whether a key was pressed.
  void KeyTest() const;
  // A picture was presented; first: the window's first.
  void PictureShown(bool first);
  // The program waits with nothing left to show: the last key changed nothing.
  void NothingToShow() { keySeenAt_.reset(); }

 private:
  long long SinceStartUs(Clock::time_point t) const;

  bool on_ = false;
  Clock::time_point start_{};
  std::optional<Clock::time_point> keySeenAt_;
};
