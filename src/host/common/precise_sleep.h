#pragma once

#include <cstdint>

// The host's monotonic clock, in nanoseconds.
std::int64_t SteadyNs();

// Sleeps to an absolute point of the monotonic clock (SteadyNs). The kernel
// wakes a sleeper a little late, and over the replay's hundreds of 10 ms
// delays that lateness would add up, so the last fraction of a millisecond
// is waited out by watching the clock.
void SleepUntilNs(std::int64_t ns);
