#include <algorithm>
#include <cstdlib>
#include <cmath>

#include "formats/beat_labels.h"

namespace {
// The codes of the format's pseudo-annotations: they change what follows
// and mark no moment of their own.
constexpr int kSkip = 59, kNum = 60, kSub = 61, kChn = 62, kAux = 63;
constexpr int kNote = 22;

// The mnemonic of each annotation code that labels a beat; 0 for the others
// (rhythm and signal-quality marks, comments, waves).
constexpr char BeatMnemonic(int code) {
  switch (code) {
    case 1: return 'N';   // normal
    case 2: return 'L';   // left bundle branch block
    case 3: return 'R';   // right bundle branch block
    case 4: return 'a';   // aberrated atrial premature
    case 5: return 'V';   // premature ventricular contraction
    case 6: return 'F';   // fusion of ventricular and normal
    case 7: return 'J';   // nodal (junctional) premature
    case 8: return 'A';   // atrial premature
    case 9: return 'S';   // supraventricular premature
    case 10: return 'E';  // ventricular escape
    case 11: return 'j';  // nodal (junctional) escape
    case 12: return '/';  // paced
    case 13: return 'Q';  // unclassifiable
    case 25: return 'B';  // bundle branch block, unspecified
    case 30: return '?';  // beat not classified during learning
    case 34: return 'e';  // atrial escape
    case 35: return 'n';  // supraventricular escape
    case 38: return 'f';  // fusion of paced and normal
    case 41: return 'r';  // R-on-T premature ventricular
    default: return 0;
  }
}

unsigned Word(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<unsigned>(b[at]) | static_cast<unsigned>(b[at + 1]) << 8;
}

// "## time resolution: 1000" in a note at the file's start: the times that
// follow count in these units instead of the record's frames.
bool TimeResolution(std::string_view aux, double& rate) {
  constexpr std::string_view kMark = "## time resolution: ";
  if (!aux.starts_with(kMark)) return false;
  aux.remove_prefix(kMark.size());
  // strtod, as the page's C++ library has no floating-point from_chars.
  const std::string text(aux.substr(0, aux.find('\0')));
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !(value > 0) || !std::isfinite(value)) return false;
  rate = value;
  return true;
}
}  // namespace

namespace {
bool ParseMitAnnotations(std::span<const std::uint8_t> bytes, double rate, std::vector<BeatLabel>& beats,
                         std::string& error) {
  if (!(rate > 0)) return error = "the record has no sampling rate for its annotations", false;
  if (bytes.size() > kMaxAnnotationBytes) return error = "larger than any annotation file a record carries", false;
  long long time = 0;
  int lastCode = -1;
  long long lastTime = -1;
  std::size_t at = 0;
  for (;;) {
    // A file may end without its closing word; one that breaks off inside
    // an annotation is damaged.
    if (at == bytes.size()) return true;
    if (at + 2 > bytes.size()) return error = "it breaks off inside an annotation", false;
    const unsigned word = Word(bytes, at);
    at += 2;
    const int code = static_cast<int>(word >> 10);
    const unsigned value = word & 0x3FF;
    if (code == 0 && value == 0) {
      if (at != bytes.size() && !std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(),
                                             [](std::uint8_t c) { return c == 0; }))
        return error = "it goes on after its end mark", false;
      return true;
    }
    switch (code) {
      case kSkip: {
        if (at + 4 > bytes.size()) return error = "it breaks off inside an annotation", false;
        // A 32-bit interval, its high half first, each half low byte first.
        const auto skip = static_cast<std::int32_t>(Word(bytes, at) << 16 | Word(bytes, at + 2));
        at += 4;
        time += skip;
        if (time < 0) return error = "an annotation lies before the record's start", false;
        break;
      }
      case kNum:
      case kSub:
      case kChn:
        break;
      case kAux: {
        const std::size_t length = value;
        if (at + length > bytes.size()) return error = "it breaks off inside an annotation", false;
        const std::string_view aux(reinterpret_cast<const char*>(bytes.data() + at), length);
        at += length + (length & 1);
        double resolution = 0;
        if (lastCode == kNote && lastTime == 0 && beats.empty() && TimeResolution(aux, resolution)) rate = resolution;
        break;
      }
      default:
        time += value;
        lastCode = code;
        lastTime = time;
        if (const char m = BeatMnemonic(code)) beats.push_back({static_cast<double>(time) / rate, m});
        break;
    }
  }
}

}  // namespace

bool ReadMitAnnotations(std::span<const std::uint8_t> bytes, double rate, std::vector<BeatLabel>& beats,
                        std::string& error) {
  beats.clear();
  if (!ParseMitAnnotations(bytes, rate, beats, error)) return beats.clear(), false;
  // A skip back in time is the format's own, and rare: the beats are kept
  // in time order whatever the file's order.
  std::stable_sort(beats.begin(), beats.end(), [](const BeatLabel& a, const BeatLabel& b) { return a.seconds < b.seconds; });
  return true;
}

void PutInTimeOrder(std::vector<BeatLabel>& beats) {
  std::stable_sort(beats.begin(), beats.end(), [](const BeatLabel& a, const BeatLabel& b) { return a.seconds < b.seconds; });
  beats.erase(std::unique(beats.begin(), beats.end()), beats.end());
}

std::span<const BeatLabel> BeatsWithin(std::span<const BeatLabel> beats, double from, double to) {
  const auto lo = std::lower_bound(beats.begin(), beats.end(), from,
                                   [](const BeatLabel& b, double t) { return b.seconds < t; });
  const auto hi = std::lower_bound(lo, beats.end(), to, [](const BeatLabel& b, double t) { return b.seconds < t; });
  return {lo, hi};
}

const BeatLabel* BeatNear(std::span<const BeatLabel> beats, double seconds, double reach) {
  const BeatLabel* best = nullptr;
  for (const BeatLabel& b : BeatsWithin(beats, seconds - reach, seconds + reach))
    if (!best || std::abs(b.seconds - seconds) < std::abs(best->seconds - seconds)) best = &b;
  return best;
}
