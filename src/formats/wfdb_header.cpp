#include "formats/wfdb_header.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>

#include "formats/fail.h"

namespace {
// Beyond any real signal file; keeps offsets and counts far from overflow.
constexpr long long kMaxBytes = 1LL << 48;
constexpr int kFormats[] = {16, 24, 32, 61, 80, 160, 212};
constexpr int kMaxSegments = 100000;

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    std::size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Where word k of the line starts, for the description that runs to its end.
std::size_t WordStart(std::string_view line, std::size_t k) {
  std::size_t i = 0;
  for (std::size_t w = 0;; ++w) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (w == k || i >= line.size()) return i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  }
}

template <typename T>
bool Whole(std::string_view s, T& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// A decimal number with an optional sign, point and exponent, and nothing else.
bool Decimal(std::string_view s, double& out) {
  if (s.empty() || s.size() > 40) return false;
  std::string z(s);
  char* end = nullptr;
  out = std::strtod(z.c_str(), &end);
  if (end != z.c_str() + z.size() || !std::isfinite(out)) return false;
  for (char c : z)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
      return false;
  return true;
}

bool TakeUntil(std::string_view& s, char stop, std::string_view& head) {
  auto k = s.find(stop);
  head = s.substr(0, k);
  s = k == std::string_view::npos ? std::string_view() : s.substr(k + 1);
  return k != std::string_view::npos;
}

// "hh:mm:ss[.sss]", "mm:ss" or "ss".
bool BaseTime(std::string_view s, CivilTime& t) {
  std::vector<std::string_view> parts;
  std::string_view rest = s, part;
  bool more = true;
  while (more) {
    more = TakeUntil(rest, ':', part);
    parts.push_back(part);
  }
  if (parts.size() > 3) return false;
  double sec = 0;
  if (!Decimal(parts.back(), sec) || sec < 0 || sec >= 60) return false;
  int hm[2] = {0, 0};
  for (std::size_t i = 0; i + 1 < parts.size(); ++i)
    if (!Whole(parts[i], hm[2 - (parts.size() - 1) + i]) || hm[2 - (parts.size() - 1) + i] < 0) return false;
  if (hm[0] > 23 || hm[1] > 59) return false;
  t.hour = hm[0];
  t.minute = hm[1];
  t.second = sec;
  return true;
}

// "dd/mm/yyyy".
bool BaseDate(std::string_view s, CivilTime& t) {
  std::string_view rest = s, d, m;
  if (!TakeUntil(rest, '/', d) || !TakeUntil(rest, '/', m)) return false;
  if (!Whole(d, t.day) || !Whole(m, t.month) || !Whole(rest, t.year)) return false;
  return t.day >= 1 && t.day <= 31 && t.month >= 1 && t.month <= 12 && t.year >= 1 && t.year <= 9999;
}

bool RecordLine(std::string_view line, WfdbHeader& h, std::string& error) {
  auto w = Words(line);
  if (w.size() < 2) return Fail(error, "the record line needs a name and a number of signals");
  std::string_view rest = w[0], name;
  if (TakeUntil(rest, '/', name)) {
    // "name/segments": a multi-segment record.
    int n = 0;
    if (!Whole(rest, n) || n < 1 || n > kMaxSegments)
      return Fail(error, "bad number of segments \"" + std::string(rest) + "\"");
    h.segments.resize(static_cast<std::size_t>(n));
  }
  h.record = std::string(name);
  int nsig = 0;
  if (!Whole(w[1], nsig) || nsig < 0 || nsig > 4096) return Fail(error, "bad number of signals \"" + std::string(w[1]) + "\"");
  if (h.segments.empty())
    h.signals.resize(static_cast<std::size_t>(nsig));
  else
    h.segmentSignals = nsig;
  if (w.size() > 2) {
    std::string_view f = w[2], freq;
    TakeUntil(f, '/', freq);  // a counter frequency may follow; it is not needed
    if (!Decimal(freq, h.frequency) || h.frequency <= 0 || h.frequency > 1e6)
      return Fail(error, "bad sampling frequency \"" + std::string(w[2]) + "\"");
  }
  if (w.size() > 3 && (!Whole(w[3], h.frames) || h.frames < 0 || h.frames >= kMaxBytes))
    return Fail(error, "bad number of samples \"" + std::string(w[3]) + "\"");
  if (w.size() > 4) {
    CivilTime t;
    if (!BaseTime(w[4], t)) return Fail(error, "bad base time \"" + std::string(w[4]) + "\"");
    if (w.size() > 5) {
      if (!BaseDate(w[5], t)) return Fail(error, "bad base date \"" + std::string(w[5]) + "\"");
      h.startHasDate = true;
    }
    h.start = t;
  }
  return true;
}

bool SignalLine(std::string_view line, WfdbSignalSpec& s, std::string& error) {
  auto w = Words(line);
  if (w.size() < 2) return Fail(error, "a signal line needs a file name and a format");
  s.file = std::string(w[0]);
  if (s.file == "-") return Fail(error, "signals read from standard input are not supported");
  if (s.file.find('/') != std::string::npos || s.file == "." || s.file == "..")
    return Fail(error, "signal file \"" + s.file + "\" must be a plain file name beside the header");

  // FORMAT[xSPF][:SKEW][+OFFSET]
  std::string_view f = w[1], fmt;
  std::size_t cut = f.find_first_of("x:+");
  fmt = f.substr(0, cut);
  f = cut == std::string_view::npos ? std::string_view() : f.substr(cut);
  if (!Whole(fmt, s.format)) return Fail(error, "bad signal format \"" + std::string(w[1]) + "\"");
  bool known = s.file == "~" && s.format == 0;  // a layout header's signal
  for (int k : kFormats) known = known || k == s.format;
  if (!known) return Fail(error, "signal format " + std::string(fmt) + " is not supported (16, 24, 32, 61, 80, 160 and 212 are)");
  while (!f.empty()) {
    char tag = f[0];
    f.remove_prefix(1);
    std::size_t end = f.find_first_of("x:+");
    std::string_view v = f.substr(0, end);
    f = end == std::string_view::npos ? std::string_view() : f.substr(end);
    bool ok = tag == 'x'   ? Whole(v, s.samplesPerFrame) && s.samplesPerFrame >= 1 && s.samplesPerFrame <= 1000
              : tag == ':' ? Whole(v, s.skew) && s.skew >= 0 && s.skew <= 1000000
                           : Whole(v, s.byteOffset) && s.byteOffset >= 0 && s.byteOffset < kMaxBytes;
    if (!ok) return Fail(error, "bad signal format \"" + std::string(w[1]) + "\"");
  }

  bool haveBaseline = false;
  if (w.size() > 2) {
    // GAIN[(BASELINE)][/UNITS]
    std::string_view g = w[2], gain, units;
    bool hasUnits = TakeUntil(g, '/', gain);
    if (hasUnits) units = g;
    auto open = gain.find('(');
    if (open != std::string_view::npos) {
      if (gain.back() != ')' || !Whole(gain.substr(open + 1, gain.size() - open - 2), s.baseline))
        return Fail(error, "bad gain \"" + std::string(w[2]) + "\"");
      haveBaseline = true;
      gain = gain.substr(0, open);
    }
    if (!Decimal(gain, s.gain) || s.gain < 0) return Fail(error, "bad gain \"" + std::string(w[2]) + "\"");
    if (s.gain == 0) s.gain = 200;  // an uncalibrated signal: WFDB's default gain
    if (hasUnits) {
      if (units.empty()) return Fail(error, "bad gain \"" + std::string(w[2]) + "\"");
      s.units = std::string(units);
    }
  }
  int adcRes = 0;
  if (w.size() > 3 && !Whole(w[3], adcRes)) return Fail(error, "bad ADC resolution \"" + std::string(w[3]) + "\"");
  if (w.size() > 4 && !Whole(w[4], s.adcZero)) return Fail(error, "bad ADC zero \"" + std::string(w[4]) + "\"");
  if (!haveBaseline) s.baseline = s.adcZero;
  long long field[8] = {};
  for (std::size_t k = 5; k < 8 && k < w.size(); ++k)  // initial value, checksum, block size
    if (!Whole(w[k], field[k])) return Fail(error, "bad signal line field \"" + std::string(w[k]) + "\"");
  if (w.size() > 6) {
    if (field[6] < -32768 || field[6] > 65535) return Fail(error, "bad checksum \"" + std::string(w[6]) + "\"");
    // Headers written by hand hold "0 0" where the initial value and the
    // checksum go, to reach the description; those are left unchecked (a
    // real signal beginning at 0 whose samples sum to 0 is rare enough).
    if (field[5] != 0 || field[6] != 0) s.checksum = static_cast<int>(field[6]);
  }
  if (w.size() > 8) {
    std::string_view d = line.substr(WordStart(line, 8));
    while (!d.empty() && std::isspace(static_cast<unsigned char>(d.back()))) d.remove_suffix(1);
    s.description = std::string(d);
  }
  return true;
}

bool SegmentLine(std::string_view line, WfdbSegment& s, std::string& error) {
  auto w = Words(line);
  if (w.size() < 2) return Fail(error, "a segment line needs a record name and a number of samples");
  s.record = std::string(w[0]);
  if (s.record.find('/') != std::string::npos || s.record == "." || s.record == "..")
    return Fail(error, "segment \"" + s.record + "\" must be a plain record name beside the header");
  if (!Whole(w[1], s.frames) || s.frames < 0 || s.frames >= kMaxBytes)
    return Fail(error, "bad number of samples \"" + std::string(w[1]) + "\" for segment " + s.record);
  return true;
}

std::string Lower(std::string_view s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The value after "key:" or "key=" in a comment, up to the next blank or
// comma; empty when the key is not there.
std::string KeyValue(std::string_view comment, std::string_view key) {
  std::string low = Lower(comment);
  for (std::size_t at = low.find(key); at != std::string::npos; at = low.find(key, at + 1)) {
    if (at > 0 && std::isalpha(static_cast<unsigned char>(low[at - 1]))) continue;
    std::size_t i = at + key.size();
    while (i < low.size() && low[i] == ' ') ++i;
    if (i >= low.size() || (low[i] != ':' && low[i] != '=')) continue;
    ++i;
    while (i < low.size() && low[i] == ' ') ++i;
    std::size_t j = i;
    while (j < low.size() && low[j] != ' ' && low[j] != ',' && low[j] != ';' && low[j] != '\t') ++j;
    return std::string(comment.substr(i, j - i));
  }
  return {};
}
}  // namespace

bool ParseWfdbHeader(std::string_view text, WfdbHeader& h, std::string& error) {
  h = WfdbHeader{};
  bool haveRecord = false;
  std::size_t signalsRead = 0, segmentsRead = 0;
  std::size_t lineNo = 0;
  while (!text.empty()) {
    std::string_view line;
    TakeUntil(text, '\n', line);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = 0;
    while (first < line.size() && std::isspace(static_cast<unsigned char>(line[first]))) ++first;
    if (first == line.size()) continue;
    if (line[first] == '#') {
      std::string_view c = line.substr(first + 1);
      while (!c.empty() && c.front() == ' ') c.remove_prefix(1);
      if (haveRecord) h.comments.emplace_back(c);
      continue;
    }
    bool ok = true;
    if (!haveRecord) {
      ok = RecordLine(line, h, error);
      haveRecord = true;
    } else if (segmentsRead < h.segments.size()) {
      ok = SegmentLine(line, h.segments[segmentsRead++], error);
    } else if (signalsRead < h.signals.size()) {
      ok = SignalLine(line, h.signals[signalsRead++], error);
    } else {
      // Lines after the signals that are not comments belong to later
      // extensions of the format (info strings); they are not needed.
      continue;
    }
    if (!ok) {
      error = "line " + std::to_string(lineNo) + ": " + error;
      return false;
    }
  }
  if (!haveRecord) return Fail(error, "no record line");
  if (segmentsRead < h.segments.size())
    return Fail(error, "the record line announces " + std::to_string(h.segments.size()) + " segments, the header lists " +
                   std::to_string(segmentsRead));
  if (signalsRead < h.signals.size())
    return Fail(error, "the record line announces " + std::to_string(h.signals.size()) + " signals, the header describes " +
                   std::to_string(signalsRead));
  // Signals that share a file lie next to each other and share its format.
  std::set<std::string_view> earlier;  // the files of the runs before the current one
  for (std::size_t i = 1; i < h.signals.size(); ++i) {
    const auto& a = h.signals[i - 1];
    const auto& b = h.signals[i];
    if (a.file != b.file) earlier.insert(a.file);
    if (b.file == "~") continue;  // no file, nothing shared
    if (a.file == b.file && a.format != b.format)
      return Fail(error, "signals " + std::to_string(i) + " and " + std::to_string(i + 1) + " share a file but not its format");
    if (a.file != b.file && earlier.count(b.file))
      return Fail(error, "the signals of file " + b.file + " are not next to each other");
  }
  return true;
}

void WfdbCommentFacts(const std::vector<std::string>& comments, std::string& age, std::string& sex) {
  for (const auto& c : comments) {
    if (age.empty()) age = KeyValue(c, "age");
    if (sex.empty()) sex = KeyValue(c, "sex");
    if (sex.empty()) sex = KeyValue(c, "gender");
  }
  if (!age.empty() || !sex.empty() || comments.empty()) return;
  // MIT-BIH: the first comment holds age, sex and other numbers.
  auto w = Words(comments.front());
  int years = 0;
  if (w.size() >= 2 && Whole(w[0], years) && years >= 0 && years < 150 &&
      (w[1] == "M" || w[1] == "F" || w[1] == "m" || w[1] == "f")) {
    age = std::string(w[0]);
    sex = std::string(w[1]);
  }
}
