#include "host/common/precise_sleep.h"

#include <ctime>

std::int64_t SteadyNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void SleepUntilNs(std::int64_t ns) {
  constexpr std::int64_t kWakeEarlyNs = 200000;
  const std::int64_t early = ns - kWakeEarlyNs;
  if (early > SteadyNs()) {
    timespec ts{static_cast<std::time_t>(early / 1000000000), static_cast<long>(early % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
  }
  while (SteadyNs() < ns) {
  }
}
