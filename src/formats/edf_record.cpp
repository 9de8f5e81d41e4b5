// EDF and EDF+ (and their 24-bit kin BDF and BDF+) through EDFlib.
#include <edflib.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

#include "formats/edf_header.h"
#include "formats/edf_library.h"
#include "formats/fail.h"
#include "formats/record_bytes.h"
#include "formats/record_files.h"

namespace {
std::string Trimmed(const char* s) {
  std::string t(s);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  return t.substr(i);
}

std::string OpenFault(int code) {
  switch (code) {
    case EDFLIB_MALLOC_ERROR: return "out of memory";
    case EDFLIB_NO_SUCH_FILE_OR_DIRECTORY: return "no such file";
    case EDFLIB_FILE_CONTAINS_FORMAT_ERRORS: return "not a valid EDF file (its header or size is wrong)";
    case EDFLIB_MAXFILES_REACHED: return "too many open EDF files";
    case EDFLIB_FILE_READ_ERROR: return "cannot be read, or too short for an EDF header";
    case EDFLIB_FILE_ALREADY_OPENED: return "already open";
    case EDFLIB_FILE_IS_DISCONTINUOUS: return "a discontinuous EDF+D file; only continuous files can be imported";
    default: return "cannot be read as EDF (EDFlib error " + std::to_string(code) + ")";
  }
}

// Whole years from the birth date to the start of the recording.
std::string AgeAt(const edf_hdr_struct& h) {
  if (h.birthdate_year <= 0 || h.startdate_year <= 0) return {};
  int age = h.startdate_year - h.birthdate_year;
  if (h.startdate_month < h.birthdate_month ||
      (h.startdate_month == h.birthdate_month && h.startdate_day < h.birthdate_day))
    --age;
  return age >= 0 && age < 150 ? std::to_string(age) : std::string();
}

std::string PhysicalRange(const edf_param_struct& p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%g to %g %s", p.phys_min, p.phys_max, Trimmed(p.physdimension).c_str());
  return buf;
}

}  // namespace

bool LooksLikeEdf(const std::string& path) {
  const std::string head = FileHead(path, 8);
  return head == "0       " || head == "\xff" "BIOSEMI";
}

bool ClaimsEdf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  return (dot != std::string::npos && strcasecmp(path.c_str() + dot, ".edf") == 0 && IsRegularFile(path)) ||
         LooksLikeEdf(path);
}

bool OpenEdfRecord(const std::string& path, EcgRecord& record, std::string& error) {
  // The fixed header is read here first: a file tagged EDF+ that holds no
  // annotation signal (which EDFlib refuses) is plain EDF, and the data
  // record's duration is taken at its field's full precision. A header this
  // reading refuses is left to EDFlib to judge and name.
  EdfHeader fixed;
  std::string ignored;
  auto file = OpenForReading(path, ignored);
  const bool haveFixed = file && ReadEdfHeader(*file, fixed, ignored);
  if (haveFixed && PlusWithoutAnnotations(fixed)) {
    OpenPlainEdf(path, fixed, file, record);
    record.warning = path + ": tagged " + fixed.reserved.substr(0, 5) + " but holds no annotation signal; read as plain " +
                     (fixed.sampleBytes == 3 ? "BDF" : "EDF");
    return true;
  }
  file.reset();

  // The header record is large (a slot for every possible signal); it lives
  // only while the file is opened.
  const EdfCalls* edf = LoadEdf(error);
  if (!edf) return Fail(error, path + ": " + error);
  auto h = std::make_unique<edf_hdr_struct>();
  if (edf->openReadOnly(path.c_str(), h.get(), EDFLIB_READ_ANNOTATIONS) < 0)
    return Fail(error, path + ": " + OpenFault(h->filetype));
  auto handle = std::shared_ptr<int>(new int(h->handle), [edf](int* p) {
    edf->close(*p);
    delete p;
  });
  if (h->edfsignals <= 0) return Fail(error, path + ": the file holds annotations only, no signal");
  if (h->datarecord_duration <= 0) return Fail(error, path + ": its data records have no duration");

  record = EcgRecord{};
  record.name = FileStem(path);
  const double recordSeconds =
      haveFixed ? fixed.duration : static_cast<double>(h->datarecord_duration) / EDFLIB_TIME_DIMENSION;
  for (int i = 0; i < h->edfsignals; ++i) {
    const edf_param_struct& p = h->signalparam[i];
    EcgSignal s;
    s.label = Trimmed(p.label);
    s.rate = p.smp_in_datarecord / recordSeconds;
    s.length = p.smp_in_file;
    s.unit = Trimmed(p.physdimension);
    // The physical range bounds every sample the file can hold: one wider
    // than any voltage is a calibration no trace can show.
    const double most = std::max(std::fabs(p.phys_max), std::fabs(p.phys_min)) * MillivoltsPer(s.unit);
    if (MillivoltsPer(s.unit) != 0 && (!std::isfinite(most) || most > kMaxMillivolts))
      return Fail(error, path + ": signal " + std::to_string(i + 1) + " (" + s.label + "): a physical range of " +
                             PhysicalRange(p) + " cannot be right");
    record.signals.push_back(s);
  }

  RecordFacts& f = record.facts;
  const bool plus = h->filetype == EDFLIB_FILETYPE_EDFPLUS || h->filetype == EDFLIB_FILETYPE_BDFPLUS;
  if (plus) {
    f.name = Trimmed(h->patient_name);
    std::string g = Trimmed(h->gender);
    f.sex = g == "Male" ? "M" : g == "Female" ? "F" : g;
    f.age = AgeAt(*h);
    f.recordNumber = Trimmed(h->patientcode);
    if (f.recordNumber.empty()) f.recordNumber = Trimmed(h->admincode);
    f.doctor = Trimmed(h->technician);
  } else {
    // Plain EDF has two free texts: the patient, and the recording's own
    // identification, which is what a record number is.
    f.name = Trimmed(h->patient);
    f.recordNumber = Trimmed(h->recording);
  }
  // The report is named after the record number, so there always is one.
  if (f.recordNumber.empty()) f.recordNumber = record.name;
  CivilTime start;
  start.year = h->startdate_year;
  start.month = h->startdate_month;
  start.day = h->startdate_day;
  start.hour = h->starttime_hour;
  start.minute = h->starttime_minute;
  start.second = h->starttime_second + static_cast<double>(h->starttime_subsecond) / EDFLIB_TIME_DIMENSION;
  f.start = start;
  f.startHasDate = true;

  std::vector<double> toMillivolts;
  for (const EcgSignal& s : record.signals) toMillivolts.push_back(MillivoltsPer(s.unit));
  record.read = [edf, handle, toMillivolts, signals = record.signals](int signal, long long first, std::span<double> out,
                                                                  std::string& err) {
    if (first < 0 || first + static_cast<long long>(out.size()) > signals[static_cast<std::size_t>(signal)].length)
      return err = "samples past the end of the record", false;
    if (edf->seek(*handle, signal, first, EDFSEEK_SET) != first) return err = "cannot seek in the EDF file", false;
    std::size_t done = 0;
    while (done < out.size()) {
      int want = static_cast<int>(std::min<std::size_t>(out.size() - done, 1 << 20));
      int got = edf->readPhysical(*handle, signal, want, out.data() + done);
      if (got <= 0) return err = "the EDF file ends or cannot be read at sample " + std::to_string(first + static_cast<long long>(done)), false;
      done += static_cast<std::size_t>(got);
    }
    for (double& v : out) v *= toMillivolts[static_cast<std::size_t>(signal)];
    return true;
  };
  return true;
}
