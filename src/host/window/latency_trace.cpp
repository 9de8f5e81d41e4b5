#include "host/window/latency_trace.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {
using std::chrono::nanoseconds;

long long ClockNs(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The process's start in nanoseconds of the boot clock, to the kernel's
// tick (field 22 of /proc/self/stat); -1 when it cannot be read.
long long StartTickNs(long long& tickNs) {
  std::ifstream in("/proc/self/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  // The command name in brackets may hold blanks: fields count from after it.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int n = 3; n <= 22 && fields >> field; ++n)
    if (n == 22) {
      const long hz = sysconf(_SC_CLK_TCK);
      if (hz <= 0) return -1;
      tickNs = 1000000000LL / hz;
      return std::strtoll(field.c_str(), nullptr, 10) * tickNs;
    }
  return -1;
}

// Nanoseconds this thread has run and waited to run since the process
// began (/proc/self/schedstat); -1 when unknown. Until it first sleeps,
// that is all the time since its start.
long long RanAndWaitedNs() {
  std::ifstream in("/proc/self/schedstat");
  long long ran = -1, waited = -1;
  if (!(in >> ran >> waited)) return -1;
  return ran + waited;
}
}  // namespace

LatencyTrace::Clock::time_point LatencyTrace::ProcessStart() {
  const auto now = Clock::now();
  if (!std::getenv("VELMOR_TRACE_LATENCY")) return now;
  const long long bootNow = ClockNs(CLOCK_BOOTTIME);
  long long tickNs = 0;
  const long long tickStart = StartTickNs(tickNs);
  long long since = RanAndWaitedNs();
  if (tickStart >= 0) {
    // The start lies within the tick the kernel gives; the finer figure is
    // kept inside it, in case the process slept (a cold disk).
    const long long earliest = bootNow - tickStart - tickNs, latest = bootNow - tickStart;
    if (since < 0) since = latest;
    since = std::clamp(since, std::max(0LL, earliest), latest);
  }
  if (since < 0) return now;
  return now - std::chrono::duration_cast<Clock::duration>(nanoseconds(since));
}

void LatencyTrace::Start(Clock::time_point start) {
  on_ = std::getenv("VELMOR_TRACE_LATENCY") != nullptr;
  start_ = start;
}

long long LatencyTrace::SinceStartUs(Clock::time_point t) const {
  return static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(t - start_).count());
}

void LatencyTrace::KeySeen(std::optional<Clock::time_point> at) {
  // The first key of several taken together counts: it has waited longest.
  if (on_ && !keySeenAt_) keySeenAt_ = at ? *at : Clock::now();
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
