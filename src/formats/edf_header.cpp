/*
 * Turns the header of an EDF or BDF file into checked numbers, and such a header into a record
 * that reads its samples on demand. ReadEdfHeader has to succeed before the functions that take an
 * EdfHeader are called: OpenPlainEdf divides by the duration and the digital span without checking
 * them again. The record's read function shares ownership of the open file and keeps its own table
 * of where each signal lies in a data record.
 */
#include "formats/edf_header.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <strings.h>

#include "formats/fail.h"
#include "formats/record_files.h"

namespace {
constexpr int kMostSignals = 4096;
// Also keeps the sums below from overflowing: a signal's sample count is held to this before it is
// multiplied by the sample width.
constexpr long long kMostRecordBytes = 64LL << 20;

std::string Trim(std::string_view s) {
  std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

// A field of the header as a number, all of it; exponents and fractions
// kept at full precision.
bool Number(std::string_view field, double& out) {
  // strtod needs a terminated string, so the field is copied. Comparing end with the text's end
  // refuses "12a", which strtod alone would take as 12.
  std::string t = Trim(field);
  if (t.empty()) return false;
  char* end = nullptr;
  out = std::strtod(t.c_str(), &end);
  return end == t.c_str() + t.size() && std::isfinite(out);
}

bool Whole(std::string_view field, long long& out) {
  double v = 0;
  // "1e3" passes as 1000 and "2.5" fails. Up to 1e15 a double holds every whole number exactly, so
  // the cast loses nothing.
  if (!Number(field, v) || v != std::floor(v) || std::fabs(v) > 1e15) return false;
  out = static_cast<long long>(v);
  return true;
}

// "dd.mm.yy" and "hh.mm.ss": years from 1985 to 2084, as the format counts.
bool Clock(std::string_view f, int& a, int& b, int& c) {
  long long x = 0, y = 0, z = 0;
  // Each part may be padded with a space, as in " 5.01.24". The results are set only once all
  // three parts have parsed.
  if (f.size() != 8 || f[2] != '.' || f[5] != '.' || !Whole(f.substr(0, 2), x) || !Whole(f.substr(3, 2), y) ||
      !Whole(f.substr(6, 2), z))
    return false;
  a = static_cast<int>(x), b = static_cast<int>(y), c = static_cast<int>(z);
  return true;
}
}  // namespace

bool ReadEdfHeader(const OpenFile& file, EdfHeader& h, std::string& error) {
  h = EdfHeader{};
  std::string fixed(256, '\0');
  auto bytes = [](std::string& s) { return std::span(reinterpret_cast<std::uint8_t*>(s.data()), s.size()); };
  if (file.size < 256 || !ReadAt(file, 0, bytes(fixed))) return Fail(error, "too short for an EDF header");
  std::string_view f(fixed);
  // The literal is split because "\xffB" would be read as one longer hex escape. Without this mark
  // the samples are taken as two bytes wide.
  h.sampleBytes = f.substr(0, 8) == "\xff" "BIOSEMI" ? 3 : 2;
  h.patient = Trim(f.substr(8, 80));
  h.recording = Trim(f.substr(88, 80));
  h.reserved = Trim(f.substr(192, 44));
  int second = 0;
  if (!Clock(f.substr(168, 8), h.start.day, h.start.month, h.start.year) ||
      !Clock(f.substr(176, 8), h.start.hour, h.start.minute, second))
    return Fail(error, "bad start date or time");
  h.start.second = second;
  h.start.year += h.start.year >= 85 ? 1900 : 2000;
  long long ns = 0;
  if (!Whole(f.substr(184, 8), h.headerBytes) || !Whole(f.substr(236, 8), h.records) ||
      !Number(f.substr(244, 8), h.duration) || !Whole(f.substr(252, 4), ns))
    return Fail(error, "bad header field");
  // The header is one block of 256 bytes plus one for each signal, so 3 signals need exactly 1024.
  if (ns < 1 || ns > kMostSignals || h.headerBytes != 256 * (ns + 1)) return Fail(error, "bad number of signals");
  if (h.duration <= 0) return Fail(error, "its data records have no duration");
  std::string all(static_cast<std::size_t>(256 * ns), '\0');
  if (file.size < h.headerBytes || !ReadAt(file, 256, bytes(all))) return Fail(error, "the header is cut short");
  const auto n = static_cast<std::size_t>(ns);
  // at is the width of all earlier fields of one signal. With 3 signals, the second one's unit (at
  // 96, width 8) starts at 96 * 3 + 8 = 296 in all.
  auto field = [&](std::size_t at, std::size_t width, std::size_t i) {
    return std::string_view(all).substr(at * n + i * width, width);
  };
  // The signal fields, each for all signals in turn: label 16, transducer
  // 80, unit 8, physical and digital limits 8 each, prefiltering 80,
  // samples a record 8.
  long long recordBytes = 0;
  for (std::size_t i = 0; i < n; ++i) {
    EdfHeader::Signal s;
    s.label = Trim(field(0, 16, i));
    s.unit = Trim(std::string_view(all).substr(96 * n + 8 * i, 8));
    if (!Number(std::string_view(all).substr(104 * n + 8 * i, 8), s.physicalMin) ||
        !Number(std::string_view(all).substr(112 * n + 8 * i, 8), s.physicalMax) ||
        !Whole(std::string_view(all).substr(120 * n + 8 * i, 8), s.digitalMin) ||
        !Whole(std::string_view(all).substr(128 * n + 8 * i, 8), s.digitalMax) ||
        !Whole(std::string_view(all).substr(216 * n + 8 * i, 8), s.samples))
      return Fail(error, "bad field of signal " + std::to_string(i + 1));
    // Equal limits would give a zero divisor or a zero gain. A physical maximum below the minimum
    // is allowed and gives a negative gain. At least one sample each keeps recordBytes above zero
    // for the division below.
    if (s.digitalMax <= s.digitalMin || s.physicalMax == s.physicalMin || s.samples < 1 || s.samples > kMostRecordBytes)
      return Fail(error, "bad limits or sample count of signal " + std::to_string(i + 1));
    recordBytes += s.samples * h.sampleBytes;
    if (recordBytes > kMostRecordBytes) return Fail(error, "data records too large");
    h.signals.push_back(s);
  }
  // Whole data records only: 2,100 bytes after the header at 500 a record make 4. A count of -1 is
  // replaced by this number, and a count below it is kept.
  const long long held = (file.size - h.headerBytes) / recordBytes;
  if (h.records == -1) h.records = held;
  if (h.records < 1) return Fail(error, "no data records");
  if (h.records > held)
    return Fail(error, "truncated: the header says " + std::to_string(h.records) + " data records, the file holds " +
                           std::to_string(held));
  return true;
}

// Only the continuous tags count; a file tagged "EDF+D" gives false and stays with the caller.
bool PlusWithoutAnnotations(const EdfHeader& h) {
  if (h.reserved.rfind("EDF+C", 0) != 0 && h.reserved.rfind("BDF+C", 0) != 0) return false;
  return std::none_of(h.signals.begin(), h.signals.end(), [](const EdfHeader::Signal& s) {
    return s.label == "EDF Annotations" || s.label == "BDF Annotations";
  });
}

bool OpenTaggedPlusAsPlain(const std::string& path, const EdfHeader& header, std::shared_ptr<OpenFile> file,
                           EcgRecord& record) {
  if (!PlusWithoutAnnotations(header)) return false;
  OpenPlainEdf(path, header, std::move(file), record);
  // Set after OpenPlainEdf, which starts the record afresh and would wipe it.
  record.warning = path + ": tagged " + header.reserved.substr(0, 5) + " but holds no annotation signal; read as plain " +
                   (header.sampleBytes == 3 ? "BDF" : "EDF");
  return true;
}

void OpenPlainEdf(const std::string& path, const EdfHeader& h, std::shared_ptr<OpenFile> file, EcgRecord& record) {
  record = EcgRecord{};
  record.name = FileStem(path);
  struct Layout {
    long long offset, samples;  // within a data record
    double gain, base;          // physical = digital * gain + base, in millivolts
  };
  std::vector<Layout> layout;
  long long recordBytes = 0;
  for (const auto& s : h.signals) {
    const double perUnit = MillivoltsPer(s.unit);
    const double gain = (s.physicalMax - s.physicalMin) / static_cast<double>(s.digitalMax - s.digitalMin);
    // Physical 0 to 10 mV over digital -1000 to 1000 gives a gain of 0.005 and a base of 5, so
    // digital 200 reads as 6 mV. A unit that is no voltage has perUnit 0, and its samples read as
    // 0.
    layout.push_back({recordBytes, s.samples, gain * perUnit,
                      (s.physicalMin - static_cast<double>(s.digitalMin) * gain) * perUnit});
    // Added after the push, so that each offset is the sum of the signals before it.
    recordBytes += s.samples * h.sampleBytes;
    record.signals.push_back({s.label, static_cast<double>(s.samples) / h.duration, s.samples * h.records, s.unit});
  }
  record.facts.name = h.patient;
  record.facts.recordNumber = h.recording.empty() ? record.name : h.recording;
  record.facts.start = h.start;
  record.facts.startHasDate = true;
  record.read = [file = std::move(file), layout, recordBytes, headerBytes = h.headerBytes, width = h.sampleBytes,
                 records = h.records](int signal, long long first, std::span<double> out, std::string& err) {
    // layout has one entry for each of record.signals, in the same order, so signal must be an
    // index into that list.
    const Layout& l = layout[static_cast<std::size_t>(signal)];
    const EdfSignalPlace at{headerBytes, recordBytes, records, width, l.offset, l.samples};
    return ReadEdfSamples(
        *file, at, first, out, [&l](std::int64_t v) { return static_cast<double>(v) * l.gain + l.base; }, err);
  };
}

bool LooksLikeEdf(const std::string& path) {
  const std::string head = FileHead(path, 8);
  return head == "0       " || head == "\xff" "BIOSEMI";
}

bool ClaimsEdf(const std::string& path) {
  // The name is enough for a regular file ending in ".edf", in any case of letters; any other path
  // is judged by its first eight bytes.
  const std::size_t dot = path.rfind('.');
  return (dot != std::string::npos && strcasecmp(path.c_str() + dot, ".edf") == 0 && IsRegularFile(path)) ||
         LooksLikeEdf(path);
}
