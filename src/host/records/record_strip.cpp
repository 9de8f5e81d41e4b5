#include "host/records/record_strip.h"

namespace {
// Beats this far beyond the strip's ends still lie under a cursor at its edge.
constexpr double kBeyondStrip = 1;
}  // namespace

StripInRecord ReadoutPlace(const RecordStrip& strip) {
  StripInRecord out;
  out.startSeconds = strip.startSeconds;
  for (const BeatLabel& b :
       BeatsWithin(*strip.beats, strip.startSeconds - kBeyondStrip, strip.startSeconds + strip.seconds + kBeyondStrip))
    out.beats.push_back({b.seconds, b.label});
  return out;
}
