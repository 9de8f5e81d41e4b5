#include "formats/ecg_record.h"

#include <cctype>
#include <charconv>

namespace {
std::string Upper(std::string_view s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// "ECG II", "EKG-II", "Lead II", "ii" and "II" all name lead II: the prefix and the
// separators are dropped before lead names are compared.
std::string LeadName(std::string_view label) {
  std::string u;
  for (char c : Upper(label))
    if (c != ' ' && c != '-' && c != '_' && c != '.') u += c;
  for (std::string_view prefix : {"ECG", "EKG", "LEAD"})
    if (u.size() > prefix.size() && u.compare(0, prefix.size(), prefix) == 0) return u.substr(prefix.size());
  return u;
}
}  // namespace

int ChooseSignal(const EcgRecord& record, const std::string& choice) {
  const int n = static_cast<int>(record.signals.size());
  if (!choice.empty()) {
    int number = 0;
    auto [p, ec] = std::from_chars(choice.data(), choice.data() + choice.size(), number);
    if (ec == std::errc() && p == choice.data() + choice.size()) return number >= 1 && number <= n ? number - 1 : -1;
    for (int i = 0; i < n; ++i)
      if (Upper(record.signals[i].label) == Upper(choice)) return i;
    for (int i = 0; i < n; ++i)
      if (LeadName(record.signals[i].label) == LeadName(choice)) return i;
    return -1;
  }
  for (std::string_view lead : {"II", "MLII"})
    for (int i = 0; i < n; ++i)
      if (LeadName(record.signals[i].label) == lead) return i;
  return n > 0 ? 0 : -1;
}

double MillivoltsPer(std::string_view unit) {
  if (unit.empty() || unit == "mV" || unit == "MV" || unit == "mv") return 1;
  if (unit == "uV" || unit == "µV" || unit == "UV" || unit == "uv") return 1e-3;
  if (unit == "nV") return 1e-6;
  if (unit == "V") return 1e3;
  return 0;
}

std::string AgeInYears(const CivilTime& birth, const CivilTime& at) {
  if (birth.year <= 0 || at.year <= 0) return {};
  int age = at.year - birth.year;
  if (at.month < birth.month || (at.month == birth.month && at.day < birth.day)) --age;
  return age >= 0 && age < 150 ? std::to_string(age) : std::string();
}
