// EDF, EDF+, BDF and BDF+ read from the file's own bytes, for a build
// without EDFlib (the page). It checks a file as EDFlib does (the header's
// characters and numbers, EDF+'s subfields, the time-keeping annotations of
// every data record, the file's exact size) and refuses with the same words,
// so that a file opens, or is refused, alike on the desktop and in the page.
#include "formats/edf_direct_record.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "formats/edf_facts.h"
#include "formats/edf_header.h"
#include "formats/fail.h"
#include "formats/record_bytes.h"

namespace {
constexpr int kMostSignals = 640;                     // as EDFlib reads
constexpr long long kMostRecordBytes = 10LL << 20;    // a data record, as EDFlib reads
constexpr long long kTimeUnits = 10000000;            // EDFlib's time unit: 100 ns
constexpr std::array<const char*, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string_view Trailing(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool Digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number as EDFlib takes one: a sign at most, then digits, left
// aligned, spaces only after.
bool WholeField(std::string_view field, long long& out) {
  std::string_view s = Trailing(field);
  std::string_view digits = s.empty() || (s[0] != '+' && s[0] != '-') ? s : s.substr(1);
  if (!Digits(digits) || digits.size() > 15) return false;
  out = std::strtoll(std::string(s).c_str(), nullptr, 10);
  return true;
}

// A number: a sign, digits with one point, and (where allowed) an exponent.
bool NumberField(std::string_view field, double& out, bool exponent = true) {
  std::string_view s = Trailing(field);
  std::size_t i = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      digits = true;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < s.size()) {
    if (!exponent || (s[i] != 'e' && s[i] != 'E')) return false;
    std::string_view e = s.substr(i + 1);
    if (!e.empty() && (e[0] == '+' || e[0] == '-')) e.remove_prefix(1);
    if (!Digits(e)) return false;
  }
  const std::string text(s);
  out = std::strtod(text.c_str(), nullptr);
  return std::isfinite(out);
}

// "dd.mm.yy" and "hh.mm.ss".
bool ClockField(std::string_view f, int& a, int& b, int& c) {
  if (f.size() != 8 || f[2] != '.' || f[5] != '.' || !Digits(f.substr(0, 2)) || !Digits(f.substr(3, 2)) ||
      !Digits(f.substr(6, 2)))
    return false;
  a = (f[0] - '0') * 10 + (f[1] - '0');
  b = (f[3] - '0') * 10 + (f[4] - '0');
  c = (f[6] - '0') * 10 + (f[7] - '0');
  return true;
}

// EDF+'s "dd-MMM-yyyy".
bool PlusDate(std::string_view s, int& day, int& month, int& year) {
  if (s.size() != 11 || s[2] != '-' || s[6] != '-' || !Digits(s.substr(0, 2)) || !Digits(s.substr(7, 4))) return false;
  const auto m = std::find(kMonths.begin(), kMonths.end(), s.substr(3, 3));
  if (m == kMonths.end()) return false;
  day = std::atoi(std::string(s.substr(0, 2)).c_str());
  month = static_cast<int>(m - kMonths.begin()) + 1;
  year = std::atoi(std::string(s.substr(7, 4)).c_str());
  return day >= 1 && day <= 31;
}

// A subfield as EDFlib gives it: "X" is unknown, and '_' stands for a space.
std::string Subfield(std::string_view s, bool xIsEmpty = true) {
  if (xIsEmpty && s == "X") return {};
  std::string t(s);
  std::replace(t.begin(), t.end(), '_', ' ');
  return t;
}

// The first `count` subfields of an EDF+ field, each one word between
// single spaces; false when it has fewer or an empty one.
bool Subfields(std::string_view field, std::size_t count, std::vector<std::string_view>& out) {
  out.clear();
  std::string_view s = Trailing(field);
  while (out.size() < count) {
    const std::size_t space = s.find(' ');
    std::string_view word = s.substr(0, space);
    if (word.empty()) return false;
    out.push_back(word);
    if (space == std::string_view::npos) {
      s = {};
      break;
    }
    s.remove_prefix(space + 1);
  }
  return out.size() == count;
}

// An onset in a TAL, "+12.345" or "-1", in EDFlib's units.
bool Onset(std::string_view s, long long& out) {
  if (s.size() < 2 || (s[0] != '+' && s[0] != '-')) return false;
  const std::size_t point = s.find('.');
  std::string_view whole = s.substr(1, point == std::string_view::npos ? std::string_view::npos : point - 1);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
  if (!Digits(whole) || whole.size() > 10 || (point != std::string_view::npos && !Digits(fraction))) return false;
  long long units = std::atoll(std::string(whole).c_str()) * kTimeUnits;
  long long scale = kTimeUnits / 10;
  for (std::size_t i = 0; i < fraction.size() && scale > 0; ++i, scale /= 10) units += (fraction[i] - '0') * scale;
  out = s[0] == '-' ? -units : units;
  return true;
}

// The TALs of one annotation signal in one data record: each is an onset,
// perhaps "\x15" and a duration, then texts each ended by "\x14", then a
// zero; zeros pad the rest. In the record's first annotation signal the
// first TAL keeps the time: its onset, then "\x14\x14". Its onset in *keeps.
bool ReadTals(std::string_view bytes, long long* keeps) {
  std::size_t at = 0;
  bool first = true;
  while (at < bytes.size() && bytes[at] != '\0') {
    const std::size_t end = bytes.find('\0', at);
    if (end == std::string_view::npos) return false;
    std::string_view tal = bytes.substr(at, end - at);
    const std::size_t mark = tal.find('\x14');
    if (mark == std::string_view::npos || tal.back() != '\x14') return false;
    std::string_view time = tal.substr(0, mark);
    const std::size_t durationMark = time.find('\x15');
    long long onset = 0;
    if (!Onset(time.substr(0, durationMark), onset)) return false;
    if (durationMark != std::string_view::npos) {
      double duration = 0;
      if (!NumberField(time.substr(durationMark + 1), duration, false) || time[durationMark + 1] == '+' ||
          time[durationMark + 1] == '-')
        return false;
    }
    for (char c : tal)
      if (static_cast<unsigned char>(c) < 32 && c != '\x14' && c != '\x15') return false;
    if (first && keeps) {
      if (tal.size() < mark + 2 || tal[mark + 1] != '\x14') return false;
      *keeps = onset;
    }
    first = false;
    at = end + 1;
  }
  if (keeps && first) return false;  // no time-keeping TAL
  return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), [](char c) { return c == '\0'; });
}

struct Reading {
  EdfHeader header;
  std::string raw;  // the header's bytes
  bool plus = false, discontinuous = false;
  std::vector<bool> annotation;  // per signal of the file
  long long recordBytes = 0;
};

// The header checked as EDFlib checks it; the cause EDFlib would name.
// header: the file's fixed header as ReadEdfHeader read it, if it could.
bool CheckHeader(const OpenFile& file, const EdfHeader* header, Reading& r, std::string& cause) {
  cause = kEdfFormatErrors;
  // A header the file does not hold whole cannot be read.
  std::array<std::uint8_t, 256> fixed{};
  long long headerBytes = 0;
  if (file.size < 256 || !ReadAt(file, 0, fixed)) return cause = kEdfReadError, false;
  if (WholeField(std::string_view(reinterpret_cast<const char*>(fixed.data()) + 184, 8), headerBytes) &&
      file.size < headerBytes)
    return cause = kEdfReadError, false;
  if (!header) return false;
  r.header = *header;
  const EdfHeader& h = r.header;
  r.raw.assign(static_cast<std::size_t>(h.headerBytes), '\0');
  if (!ReadAt(file, 0, std::span(reinterpret_cast<std::uint8_t*>(r.raw.data()), r.raw.size())))
    return cause = kEdfReadError, false;
  const std::string_view raw(r.raw);
  const bool bdf = h.sampleBytes == 3;
  if (raw.substr(0, 8) != (bdf ? std::string_view("\xff" "BIOSEMI") : std::string_view("0       "))) return false;
  for (std::size_t i = bdf ? 1 : 0; i < raw.size(); ++i)
    if (raw[i] < 32 || raw[i] > 126) return false;
  // The numbers as EDFlib reads them: left aligned, no exponent in whole ones.
  long long whole = 0;
  double number = 0;
  const std::size_t ns = h.signals.size();
  if (!WholeField(raw.substr(184, 8), whole) || !WholeField(raw.substr(236, 8), whole) || whole < 1 ||
      !WholeField(raw.substr(252, 4), whole) || ns > kMostSignals)
    return false;
  int a, b, c;
  if (!ClockField(raw.substr(168, 8), a, b, c) || a < 1 || a > 31 || b < 1 || b > 12) return false;
  if (!ClockField(raw.substr(176, 8), a, b, c) || a > 23 || b > 59 || c > 59) return false;
  const std::string_view reserved = raw.substr(192, 44);
  const std::string_view kind = bdf ? "BDF+" : "EDF+";
  r.plus = reserved.substr(0, 4) == kind && (reserved[4] == 'C' || reserved[4] == 'D');
  r.discontinuous = r.plus && reserved[4] == 'D';
  if (!NumberField(raw.substr(244, 8), number, !r.plus)) return false;
  const long long most = bdf ? 8388607 : 32767;
  for (std::size_t i = 0; i < ns; ++i) {
    auto field = [&](std::size_t at, std::size_t width) { return raw.substr(256 + at * ns + i * width, width); };
    long long digitalMin = 0, digitalMax = 0, samples = 0;
    double physicalMin = 0, physicalMax = 0;
    if (!NumberField(field(104, 8), physicalMin) || !NumberField(field(112, 8), physicalMax) ||
        !WholeField(field(120, 8), digitalMin) || !WholeField(field(128, 8), digitalMax) ||
        !WholeField(field(216, 8), samples))
      return false;
    if (digitalMin < -most - 1 || digitalMax > most) return false;
    const std::string_view label = Trailing(field(0, 16));
    r.annotation.push_back(r.plus && label == (bdf ? "BDF Annotations" : "EDF Annotations"));
    r.recordBytes += samples * h.sampleBytes;
  }
  if (r.recordBytes > kMostRecordBytes) return false;
  if (file.size != h.headerBytes + h.records * r.recordBytes) return false;
  return true;
}

// EDF+'s patient and recording subfields, and the start's year from the
// recording's date.
bool ReadPlusFields(const Reading& r, EdfFacts& facts) {
  std::vector<std::string_view> p;
  if (!Subfields(std::string_view(r.raw).substr(8, 80), 4, p)) return false;
  if (p[1] != "M" && p[1] != "F" && p[1] != "X") return false;
  facts.patientCode = Subfield(p[0]);
  facts.gender = p[1] == "M" ? "Male" : p[1] == "F" ? "Female" : "";
  if (p[2] != "X" && !PlusDate(p[2], facts.birthDay, facts.birthMonth, facts.birthYear)) return false;
  facts.patientName = Subfield(p[3], false);
  std::vector<std::string_view> q;
  if (!Subfields(std::string_view(r.raw).substr(88, 80), 5, q) || q[0] != "Startdate") return false;
  if (q[1] != "X") {
    int day = 0, month = 0, year = 0;
    if (!PlusDate(q[1], day, month, year) || day != facts.start.day || month != facts.start.month ||
        year != facts.start.year)
      return false;
  }
  facts.adminCode = Subfield(q[2]);
  facts.technician = Subfield(q[3]);
  return true;
}

// Every data record's annotation signals: well-formed TALs, and in a
// continuous file each record's time-keeping onset one record's duration
// after the last. The first one's fraction of a second is the start's.
bool ReadAnnotations(const OpenFile& file, const Reading& r, long long& firstOnset) {
  const EdfHeader& h = r.header;
  std::vector<std::pair<long long, long long>> spans;  // offset and bytes within a data record
  long long at = 0;
  for (std::size_t i = 0; i < h.signals.size(); ++i) {
    const long long bytes = h.signals[i].samples * h.sampleBytes;
    if (r.annotation[i]) spans.push_back({at, bytes});
    at += bytes;
  }
  const auto duration = static_cast<long long>(std::llround(h.duration * kTimeUnits));
  const long long perBlock = std::max(1LL, (1LL << 20) / r.recordBytes);
  std::vector<std::uint8_t> block;
  for (long long r0 = 0; r0 < h.records; r0 += perBlock) {
    const long long count = std::min(perBlock, h.records - r0);
    block.resize(static_cast<std::size_t>(count * r.recordBytes));
    if (!ReadAt(file, h.headerBytes + r0 * r.recordBytes, block)) return false;
    for (long long k = 0; k < count; ++k) {
      for (std::size_t s = 0; s < spans.size(); ++s) {
        const auto* p = reinterpret_cast<const char*>(block.data() + k * r.recordBytes + spans[s].first);
        long long onset = 0;
        if (!ReadTals(std::string_view(p, static_cast<std::size_t>(spans[s].second)), s == 0 ? &onset : nullptr))
          return false;
        if (s != 0) continue;
        if (r0 + k == 0) firstOnset = onset;
        else if (!r.discontinuous && onset != firstOnset + (r0 + k) * duration) return false;
      }
    }
  }
  return true;
}
}  // namespace

bool OpenEdfRecordDirect(const std::string& path, EcgRecord& record, std::string& error) {
  auto file = OpenForReading(path, error);
  if (!file) return Fail(error, path + ": no such file");
  // Tagged EDF+ with no annotation signal is plain EDF, as on the desktop.
  EdfHeader fixed;
  std::string ignored;
  const bool read = ReadEdfHeader(*file, fixed, ignored);
  if (read && OpenTaggedPlusAsPlain(path, fixed, file, record)) return true;
  Reading r;
  std::string cause;
  if (!CheckHeader(*file, read ? &fixed : nullptr, r, cause)) return Fail(error, path + ": " + cause);
  const EdfHeader& h = r.header;
  EdfFacts facts;
  facts.plus = r.plus;
  facts.start = h.start;
  facts.recordSeconds = h.duration;
  if (r.plus) {
    long long firstOnset = 0;
    if (std::none_of(r.annotation.begin(), r.annotation.end(), [](bool a) { return a; }) ||
        !ReadPlusFields(r, facts) || !ReadAnnotations(*file, r, firstOnset))
      return Fail(error, path + ": " + kEdfFormatErrors);
    if (r.discontinuous) return Fail(error, path + ": " + kEdfDiscontinuous);
    facts.start.second += static_cast<double>(firstOnset % kTimeUnits) / kTimeUnits;
  } else {
    facts.patient = h.patient;
    facts.recording = h.recording;
  }
  struct Layout {
    long long offset, samples;  // within a data record
    double bitValue, offset0;   // physical = bitValue * (offset0 + digital), as EDFlib reckons it
    double toMillivolts;
  };
  std::vector<Layout> layout;
  long long offset = 0;
  for (std::size_t i = 0; i < h.signals.size(); ++i) {
    const EdfHeader::Signal& s = h.signals[i];
    if (!r.annotation[i]) {
      facts.signals.push_back({s.label, s.unit, s.physicalMin, s.physicalMax, s.samples, s.samples * h.records});
      const double bitValue = (s.physicalMax - s.physicalMin) / static_cast<double>(s.digitalMax - s.digitalMin);
      layout.push_back({offset, s.samples, bitValue, s.physicalMax / bitValue - static_cast<double>(s.digitalMax),
                        MillivoltsPer(s.unit)});
    }
    offset += s.samples * h.sampleBytes;
  }
  if (!DescribeEdfRecord(path, facts, record, error)) return false;
  record.read = [file = std::move(file), layout, recordBytes = r.recordBytes, headerBytes = h.headerBytes,
                 width = h.sampleBytes, records = h.records](int signal, long long first, std::span<double> out,
                                                             std::string& err) {
    const Layout& l = layout[static_cast<std::size_t>(signal)];
    const EdfSignalPlace at{headerBytes, recordBytes, records, width, l.offset, l.samples};
    return ReadEdfSamples(
        *file, at, first, out,
        [&l](std::int64_t v) { return l.bitValue * (l.offset0 + static_cast<double>(v)) * l.toMillivolts; }, err);
  };
  return true;
}
