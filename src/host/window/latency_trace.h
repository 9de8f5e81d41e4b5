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

  // When this process began (its fork), as well as the kernel tells it:
  // the start-up a user waits through includes loading the program and its
  // libraries and setting up the window. Asked at the top of main, before
  // the process has waited on anything; now when tracing is off.
  static Clock::time_point ProcessStart();

  // Reads the environment; times count from start.
  void Start(Clock::time_point start);
  // A key event was taken from the window; it happened at, when known (the
  // display server's own time stamp), else now.
  void KeySeen(std::optional<Clock::time_point> at = std::nullopt);
  // The program asked whether a key was pressed.
  void KeyTest() const;
  // A picture was presented; first: the window's first.
  void PictureShown(bool first);
  // The program waits with nothing left to show: the last key changed nothing.
  void NothingToShow() { keySeenAt_.reset(); }
  bool On() const { return on_; }

 private:
  long long SinceStartUs(Clock::time_point t) const;

  bool on_ = false;
  Clock::time_point start_{};
  std::optional<Clock::time_point> keySeenAt_;
};
