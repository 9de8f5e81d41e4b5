#include "formats/ecg_record.h"

#include <cctype>
#include <charconv>
#include <memory>

namespace {
std::string Upper(std::string_view s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// "ECG II", "EKG-II", "Lead II", "MDC_ECG_LEAD_II", "ii" and "II" all name
// lead II: the prefixes and the separators are dropped before lead names
// are compared. A leading minus stays: "-aVR" is aVR inverted.
std::string LeadName(std::string_view label) {
  std::string u;
  for (char c : Upper(label))
    if (c != ' ' && (c != '-' || u.empty()) && c != '_' && c != '.') u += c;
  for (bool more = true; more;) {
    more = false;
    for (std::string_view prefix : {"MDC", "ECG", "EKG", "LEAD"})
      if (u.size() > prefix.size() && u.compare(0, prefix.size(), prefix) == 0) {
        u.erase(0, prefix.size());
        more = true;
      }
  }
  return u;
}

constexpr std::string_view kLeads[] = {"I", "II", "III", "AVR", "AVL", "AVF", "V1", "V2", "V3", "V4", "V5", "V6"};

std::string StandardLead(std::string_view label) {
  const std::string name = LeadName(label);
  for (std::string_view lead : kLeads)
    if (name == lead) return name;
  return {};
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
    // The names of the record's folders: "AVR", "II.MED", or "II_14" for a
    // second signal of one name.
    for (int i = 0; i < n; ++i) {
      const std::string folder = LeadFolderName(record.signals[i].label);
      if (!folder.empty() && (Upper(choice) == folder || Upper(choice) == folder + "_" + std::to_string(i + 1))) return i;
    }
    return -1;
  }
  for (std::string_view lead : {"II", "MLII"})
    for (int i = 0; i < n; ++i)
      if (LeadName(record.signals[i].label) == lead) return i;
  return n > 0 ? 0 : -1;
}

std::string LeadFolderName(std::string_view label) {
  if (std::string lead = StandardLead(label); !lead.empty()) return lead;
  // A lead of a further group, as "Lead II (MEDIAN BEAT)": its group in
  // three letters, as an extension.
  const std::size_t open = label.rfind(" (");
  if (open == std::string_view::npos || !label.ends_with(")")) return {};
  std::string lead = StandardLead(label.substr(0, open)), group;
  for (char c : Upper(label.substr(open + 2, label.size() - open - 3)))
    if (group.size() < 3 && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) group += c;
  return lead.empty() || group.empty() ? std::string() : lead + "." + group;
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

EcgRecord::BeatsReader KeptBeats(std::vector<BeatLabel> beats, std::string error) {
  struct Kept {
    std::vector<BeatLabel> beats;
    std::string error;
  };
  auto kept = std::make_shared<const Kept>(Kept{std::move(beats), std::move(error)});
  return [kept](std::vector<BeatLabel>& out, std::string& why) {
    if (!kept->error.empty()) return why = kept->error, false;
    out = kept->beats;
    return true;
  };
}
