// libFuzzer target: the MIT annotation reader, in memory; the beats it gives
// are in time order and the lookups over them hold.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/beat_labels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<BeatLabel> beats;
  std::string error;
  if (!ReadMitAnnotations({data, size}, 360, beats, error)) {
    if (!beats.empty() || error.empty()) std::abort();
    return 0;
  }
  if (!std::is_sorted(beats.begin(), beats.end(), [](auto& a, auto& b) { return a.seconds < b.seconds; })) std::abort();
  if (!beats.empty()) {
    const double mid = beats[beats.size() / 2].seconds;
    if (BeatNear(beats, mid, 0.1) == nullptr || BeatsWithin(beats, mid, mid + 1).empty()) std::abort();
  }
  return 0;
}
