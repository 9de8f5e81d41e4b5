#include "strips/header_texts.h"

#include <cmath>
#include <cstdio>

#include "formats/cardiogram_writer.h"
#include "platform/cp866.h"

namespace {
// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long DaysFromCivil(long long y, int m, int d) {
  y -= m <= 2;
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

std::string Clock(long long secondsOfDay) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", secondsOfDay / 3600 % 100, secondsOfDay / 60 % 60,
                secondsOfDay % 60);
  return buf;
}

// The patient's sex as the workstation's forms write it.
std::string SexText(const std::string& s) {
  if (s == "M" || s == "m" || s == "Male" || s == "male") return "муж";
  if (s == "F" || s == "f" || s == "Female" || s == "female") return "жен";
  return s;
}
}  // namespace

bool FieldText(std::string_view utf8, std::string& out, std::string& what) {
  out.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t at = i;
    char32_t c = cp866::NextUtf8(utf8, i);
    int code = c == 0xFFFD ? -1 : cp866::FromUnicode(c);
    if (code < 0x20) {
      what = c == 0xFFFD ? "a byte that is not UTF-8" : "\"" + std::string(utf8.substr(at, i - at)) + "\"";
      if (code >= 0) what = "a control character";
      return false;
    }
    if (out.size() < 30) out += static_cast<char>(code);
  }
  return true;
}

bool StripHeader(const RecordFacts& facts, const HeaderChoices& given, double seconds, PatientHeader& out,
                 std::string& error) {
  std::string date, time;
  if (facts.start) {
    const CivilTime& t = *facts.start;
    // Read to the millisecond before its whole seconds are taken: a start
    // that a format keeps in coarse binary fractions (GDF's 2^-32 of a day)
    // lies a few microseconds early, and a strip's own start on a whole
    // second would show the second before.
    double total = t.hour * 3600.0 + t.minute * 60.0 + t.second + seconds;
    auto whole = static_cast<long long>(std::floor(total + 1e-3));
    time = Clock(whole % 86400);
    if (facts.startHasDate) {
      int y, m, d;
      CivilFromDays(DaysFromCivil(t.year, t.month, t.day) + whole / 86400, y, m, d);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
      date = buf;
    }
  } else {
    time = Clock(static_cast<long long>(std::floor(seconds + 1e-3)));
  }
  struct Field {
    const char* option;
    const std::optional<std::string>& given;
    std::string fallback;
    HeaderField& into;
  } fields[] = {
      {"--date", given.date, date, out.Date},
      {"--time", given.time, time, out.Time},
      {"--name", given.name, facts.name, out.Name},
      {"--sex", given.sex, SexText(facts.sex), out.Sex},
      {"--age", given.age, facts.age, out.Age},
      {"--record-number", given.recordNumber, facts.recordNumber, out.RecordNumber},
      {"--doctor", given.doctor, facts.doctor, out.Doctor},
  };
  for (Field& f : fields) {
    std::string text, what;
    if (!FieldText(f.given ? *f.given : f.fallback, text, what)) {
      error = std::string(f.given ? "" : "the record's ") + (f.option + 2) + " holds " + what +
              ", which code page 866 cannot hold" + (f.given ? "" : std::string("; give ") + f.option);
      return false;
    }
    f.into = MakeHeaderField(text);
  }
  return true;
}

std::string FactsListing(const RecordFacts& f, const std::string& recordName,
                         std::string (*shown)(std::string_view)) {
  std::string out;
  auto line = [&out, shown](const char* what, const std::string& text) {
    if (text.empty()) return;
    out += std::string("# ") + what + ": " + shown(text) + "\n";
  };
  line("name", f.name);
  line("sex", f.sex);
  line("age", f.age);
  if (f.recordNumber != recordName) line("record number", f.recordNumber);
  line("doctor", f.doctor);
  if (f.start) {
    const CivilTime& t = *f.start;
    char buf[64];
    if (f.startHasDate)
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                    static_cast<int>(t.second));
    else
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, static_cast<int>(t.second));
    line("start", buf);
  }
  return out;
}
