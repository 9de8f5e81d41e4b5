#include "formats/edf_facts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/fail.h"
#include "formats/record_bytes.h"

namespace {
// Whole years from the birth date to the start of the recording.
std::string AgeAt(const EdfFacts& f) {
  if (f.birthYear <= 0 || f.start.year <= 0) return {};
  int age = f.start.year - f.birthYear;
  if (f.start.month < f.birthMonth || (f.start.month == f.birthMonth && f.start.day < f.birthDay)) --age;
  return age >= 0 && age < 150 ? std::to_string(age) : std::string();
}

std::string PhysicalRange(const EdfFacts::Signal& s) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%g to %g %s", s.physicalMin, s.physicalMax, s.unit.c_str());
  return buf;
}
}  // namespace

bool DescribeEdfRecord(const std::string& path, const EdfFacts& facts, EcgRecord& record, std::string& error) {
  if (facts.signals.empty()) return Fail(error, path + ": the file holds annotations only, no signal");
  if (facts.recordSeconds <= 0) return Fail(error, path + ": its data records have no duration");
  record = EcgRecord{};
  record.name = FileStem(path);
  for (std::size_t i = 0; i < facts.signals.size(); ++i) {
    const EdfFacts::Signal& p = facts.signals[i];
    EcgSignal s;
    s.label = p.label;
    s.rate = static_cast<double>(p.perRecord) / facts.recordSeconds;
    s.length = p.inFile;
    s.unit = p.unit;
    // The physical range bounds every sample the file can hold: one wider
    // than any voltage is a calibration no trace can show.
    const double most = std::max(std::fabs(p.physicalMax), std::fabs(p.physicalMin)) * MillivoltsPer(s.unit);
    if (MillivoltsPer(s.unit) != 0 && (!std::isfinite(most) || most > kMaxMillivolts))
      return Fail(error, path + ": signal " + std::to_string(i + 1) + " (" + s.label + "): a physical range of " +
                             PhysicalRange(p) + " cannot be right");
    record.signals.push_back(s);
  }

  RecordFacts& f = record.facts;
  if (facts.plus) {
    f.name = facts.patientName;
    f.sex = facts.gender == "Male" ? "M" : facts.gender == "Female" ? "F" : facts.gender;
    f.age = AgeAt(facts);
    f.recordNumber = facts.patientCode;
    if (f.recordNumber.empty()) f.recordNumber = facts.adminCode;
    f.doctor = facts.technician;
  } else {
    // Plain EDF has two free texts: the patient, and the recording's own
    // identification, which is what a record number is.
    f.name = facts.patient;
    f.recordNumber = facts.recording;
  }
  // The report is named after the record number, so there always is one.
  if (f.recordNumber.empty()) f.recordNumber = record.name;
  f.start = facts.start;
  f.startHasDate = true;
  return true;
}
