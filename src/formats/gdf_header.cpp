#include "formats/gdf_header.h"

#include <cmath>
#include <string_view>

#include "formats/fail.h"
#include "formats/record_bytes.h"

namespace {
constexpr std::size_t kFixed = 256;
constexpr int kMaxSignals = 4096;
constexpr long long kMaxPerRecord = 1LL << 24;
constexpr long long kMaxRecordBytes = 1LL << 26;

std::string Text(std::span<const std::uint8_t> h, std::size_t at, std::size_t n) {
  std::string s(reinterpret_cast<const char*>(h.data() + at), n);
  s = s.substr(0, s.find('\0'));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// Bits a sample of a data type takes; 0 for a type this reader does not know.
int BitsOf(int type) {
  switch (type) {
    case 1: case 2: return 8;
    case 3: case 4: return 16;
    case 5: case 6: case 16: return 32;
    case 7: case 8: case 17: return 64;
    default:
      if (type > 255 && type <= 255 + 64) return type - 255;
      if (type > 511 && type <= 511 + 64) return type - 511;
      return 0;
  }
}

// The unit of a GDF 2 physical dimension code (ISO 11073-10101): volts with
// their decimal prefix, which is all an ECG needs.
std::string UnitOfCode(unsigned code) {
  if (code >> 5 != 4256 >> 5) return {};
  switch (code & 31) {
    case 0: return "V";
    case 18: return "mV";
    case 19: return "uV";
    case 20: return "nV";
    default: return {};
  }
}

// A GDF time: days since year 0 in the upper 32 bits, the fraction of a day
// in the lower 32, counted as the proleptic Gregorian calendar's day 1 being
// 1 January of year 0.
bool GdfTime(std::uint64_t t, CivilTime& out) {
  const long long days = static_cast<long long>(t >> 32) - 719529;  // to days since 1970-01-01
  if (t == 0 || days < -719000 || days > 2932896) return false;
  // Days to a civil date (H. Hinnant's algorithm).
  const long long z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097, yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  out.year = static_cast<int>(yoe + era * 400 + (out.month <= 2));
  double seconds = static_cast<double>(t & 0xFFFFFFFFu) / 4294967296.0 * 86400.0;
  out.hour = static_cast<int>(seconds / 3600);
  out.minute = static_cast<int>(seconds / 60) % 60;
  out.second = seconds - out.hour * 3600 - out.minute * 60;
  return true;
}

bool Digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }
}  // namespace

bool GdfHeaderLength(std::span<const std::uint8_t> fixed, long long& headerBytes, std::string& error) {
  if (fixed.size() < kFixed || std::string_view(reinterpret_cast<const char*>(fixed.data()), 4) != "GDF ")
    return Fail(error, "not a GDF file");
  const double version = std::atof(std::string(reinterpret_cast<const char*>(fixed.data()) + 4, 4).c_str());
  if (version < 1 || version >= 3) return Fail(error, "GDF version \"" + Text(fixed, 4, 4) + "\" is not one this reader knows");
  headerBytes = version < 2 ? LeSigned(fixed.data() + 184, 8) : 256 * static_cast<long long>(LeUnsigned(fixed.data() + 184, 2));
  const long long ns = static_cast<long long>(LeUnsigned(fixed.data() + 252, 2));
  if (ns < 1 || ns > kMaxSignals) return Fail(error, "its header counts " + std::to_string(ns) + " signals");
  if (headerBytes < static_cast<long long>(kFixed) * (ns + 1) || headerBytes > (1LL << 26))
    return Fail(error, "its header length (" + std::to_string(headerBytes) + " bytes) does not fit its " + std::to_string(ns) + " signals");
  return true;
}

bool ParseGdfHeader(std::span<const std::uint8_t> h, long long fileBytes, GdfHeader& out, std::string& error) {
  if (!GdfHeaderLength(h, out.headerBytes, error)) return false;
  if (static_cast<long long>(h.size()) < out.headerBytes) return Fail(error, "truncated in its header");
  const std::uint8_t* p = h.data();
  out.version = std::atof(std::string(reinterpret_cast<const char*>(p) + 4, 4).c_str());
  const bool v1 = out.version < 2;
  const auto ns = static_cast<std::size_t>(LeUnsigned(p + 252, 2));

  out.records = LeSigned(p + 236, 8);
  if (v1 || out.version < 2.2) {
    const auto num = LeUnsigned(p + 244, 4), den = LeUnsigned(p + 248, 4);
    out.recordSeconds = den == 0 ? 0 : static_cast<double>(num) / static_cast<double>(den);
  } else {
    out.recordSeconds = LeFloat64(p + 244);
  }
  if (!(out.recordSeconds > 0 && out.recordSeconds < 1e6)) return Fail(error, "its data records have no valid duration");

  // The variable header: each field for every signal in turn.
  const std::uint8_t* v = p + kFixed;
  auto field = [&](std::size_t at, std::size_t width, std::size_t i) { return v + at * ns + width * i; };
  long long bits = 0;
  for (std::size_t i = 0; i < ns; ++i) {
    GdfSignal s;
    s.signal.label = Text(h, static_cast<std::size_t>(field(0, 16, i) - p), 16);
    s.signal.unit = Text(h, static_cast<std::size_t>(field(96, v1 ? 8 : 6, i) - p), v1 ? 8 : 6);
    if (!v1 && s.signal.unit.empty()) s.signal.unit = UnitOfCode(static_cast<unsigned>(LeUnsigned(field(102, 2, i), 2)));
    const double physMin = LeFloat64(field(104, 8, i)), physMax = LeFloat64(field(112, 8, i));
    const double digMin = v1 ? static_cast<double>(LeSigned(field(120, 8, i), 8)) : LeFloat64(field(120, 8, i));
    const double digMax = v1 ? static_cast<double>(LeSigned(field(128, 8, i), 8)) : LeFloat64(field(128, 8, i));
    s.perRecord = static_cast<long long>(LeUnsigned(field(216, 4, i), 4));
    s.type = static_cast<int>(LeUnsigned(field(220, 4, i), 4));
    s.bits = BitsOf(s.type);
    const std::string which = "signal " + std::to_string(i + 1) + " (" + s.signal.label + ")";
    if (s.bits == 0) return Fail(error, which + " has data type " + std::to_string(s.type) + ", which this reader does not know");
    if (s.perRecord < 1 || s.perRecord > kMaxPerRecord)
      return Fail(error, which + " has " + std::to_string(s.perRecord) + " samples a data record");
    // Physical values must stay representable: a range of 1e300 or a gain of
    // 1e-300 is a damaged header, not a calibration.
    for (double x : {physMin, physMax, digMin, digMax})
      if (!std::isfinite(x) || std::fabs(x) > 1e15) return Fail(error, which + " has a physical or digital range out of bounds");
    if (digMax <= digMin || physMax == physMin) return Fail(error, which + " has an empty physical or digital range");
    s.gain = (physMax - physMin) / (digMax - digMin);
    s.offset = physMin - s.gain * digMin;
    if (!(std::fabs(s.gain) > 1e-15 && std::fabs(s.gain) < 1e12))
      return Fail(error, which + " has a calibration that cannot be represented");
    s.signal.rate = static_cast<double>(s.perRecord) / out.recordSeconds;
    if (!(s.signal.rate > 0 && s.signal.rate <= 1e6)) return Fail(error, which + " has a rate out of bounds");
    s.bitOffset = bits;
    if (s.type < 256 && bits % 8 != 0) return Fail(error, which + " does not begin on a byte of its data record");
    bits += s.perRecord * s.bits;
    out.signals.push_back(s);
  }
  if (bits % 8 != 0) return Fail(error, "its data records do not end on a byte");
  out.recordBytes = bits / 8;
  if (out.recordBytes > kMaxRecordBytes) return Fail(error, "its data records are too long (" + std::to_string(out.recordBytes) + " bytes)");
  const long long room = fileBytes - out.headerBytes;
  if (room < 0) return Fail(error, "truncated in its header");
  if (out.records == -1) out.records = room / out.recordBytes;
  if (out.records <= 0) return Fail(error, "it holds no data records");
  if (out.records > room / out.recordBytes)
    return Fail(error, "truncated: the header counts " + std::to_string(out.records) + " data records, the file holds " +
                       std::to_string(room / out.recordBytes));
  for (GdfSignal& s : out.signals) s.signal.length = out.records * s.perRecord;

  // The patient: GDF 2 gives a code and then the name in one field, the sex
  // in two bits, a birthday and the start as GDF times; GDF 1 the start as
  // text.
  RecordFacts& f = out.facts;
  const std::string patient = Text(h, 8, v1 ? 80 : 66);
  const auto space = patient.find(' ');
  f.recordNumber = patient.substr(0, space);
  // The name is one word, its spaces written as "_", as in EDF+.
  if (space != std::string::npos) f.name = patient.substr(patient.find_first_not_of(' ', space));
  for (char& c : f.name)
    if (c == '_') c = ' ';
  if (f.recordNumber.empty()) f.recordNumber = Text(h, 88, v1 ? 80 : 64);
  CivilTime start;
  bool haveStart = false;
  if (v1) {
    std::string t = Text(h, 168, 14);
    if (t.size() == 14 && Digits(t)) {
      start = {std::stoi(t.substr(0, 4)), std::stoi(t.substr(4, 2)), std::stoi(t.substr(6, 2)),
               std::stoi(t.substr(8, 2)), std::stoi(t.substr(10, 2)), static_cast<double>(std::stoi(t.substr(12, 2)))};
      haveStart = start.month >= 1 && start.month <= 12 && start.day >= 1 && start.day <= 31 && start.hour < 24 &&
                  start.minute < 60 && start.second < 61;
    }
  } else {
    const int sex = p[87] & 3;
    f.sex = sex == 1 ? "M" : sex == 2 ? "F" : "";
    haveStart = GdfTime(LeUnsigned(p + 168, 8), start);
    CivilTime birth;
    if (haveStart && GdfTime(LeUnsigned(p + 176, 8), birth)) f.age = AgeInYears(birth, start);
  }
  if (haveStart) {
    f.start = start;
    f.startHasDate = true;
  }
  return true;
}

void DecodeGdfSamples(const GdfSignal& s, long long recordBytes, std::span<const std::uint8_t> records, long long first,
                      std::span<double> out) {
  const long long base = first / s.perRecord * s.perRecord;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const long long n = first + static_cast<long long>(k) - base;
    const long long record = n / s.perRecord, j = n % s.perRecord;
    const long long bit = record * recordBytes * 8 + s.bitOffset + j * s.bits;
    const std::uint8_t* at = records.data() + bit / 8;
    double digital;
    if (s.type == 16) {
      digital = LeFloat32(at);
    } else if (s.type == 17) {
      digital = LeFloat64(at);
    } else if (s.type <= 8) {
      const int bytes = s.bits / 8;
      digital = s.type % 2 ? static_cast<double>(LeSigned(at, bytes)) : static_cast<double>(LeUnsigned(at, bytes));
    } else {
      // A bit field, packed from the lowest bit of each byte up.
      const int shift = static_cast<int>(bit % 8), bytes = (shift + s.bits + 7) / 8;
      std::uint64_t raw = 0;
      for (int b = 0; b < bytes && b < 8; ++b) raw |= static_cast<std::uint64_t>(at[b]) << (8 * b);
      raw >>= shift;
      if (bytes == 9) raw |= static_cast<std::uint64_t>(at[8]) << (64 - shift);
      if (s.bits < 64) raw &= (std::uint64_t{1} << s.bits) - 1;
      if (s.type < 511 && s.bits < 64 && (raw >> (s.bits - 1) & 1)) raw |= ~std::uint64_t{0} << s.bits;
      digital = s.type < 511 ? static_cast<double>(static_cast<std::int64_t>(raw)) : static_cast<double>(raw);
    }
    out[k] = std::isfinite(digital) ? s.offset + s.gain * digital : 0;
  }
}
