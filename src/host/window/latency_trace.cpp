#include "host/window/latency_trace.h"

#include <cstdio>
#include <cstdlib>

void LatencyTrace::Start(Clock::time_point start) {
  on_ = std::getenv("VELMOR_TRACE_LATENCY") != nullptr;
  start_ = start;
}

long long LatencyTrace::SinceStartUs(Clock::time_point t) const {
  return static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(t - start_).count());
}

void LatencyTrace::KeySeen() {
  if (on_) keySeenAt_ = Clock::now();
}

void LatencyTrace::KeyTest() const {
  if (on_) std::fprintf(stderr, "velmor: key test at %lld us\n", SinceStartUs(Clock::now()));
}

void LatencyTrace::PictureShown(bool first) {
  if (!on_) return;
  const auto shownAt = Clock::now();
  const long long sinceStart = SinceStartUs(shownAt);
  if (first) std::fprintf(stderr, "velmor: first picture %lld us after start\n", sinceStart);
  std::fprintf(stderr, "velmor: picture at %lld us\n", sinceStart);
  if (keySeenAt_)
    std::fprintf(stderr, "velmor: key to picture %lld us\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(shownAt - *keySeenAt_).count()));
  keySeenAt_.reset();
}
