// EDF and EDF+ (and their 24-bit kin BDF and BDF+) through EDFlib.
#include <edflib.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "formats/edf_facts.h"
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
    case EDFLIB_FILE_CONTAINS_FORMAT_ERRORS: return kEdfFormatErrors;
    case EDFLIB_MAXFILES_REACHED: return "too many open EDF files";
    case EDFLIB_FILE_READ_ERROR: return kEdfReadError;
    case EDFLIB_FILE_ALREADY_OPENED: return "already open";
    case EDFLIB_FILE_IS_DISCONTINUOUS: return kEdfDiscontinuous;
    default: return "cannot be read as EDF (EDFlib error " + std::to_string(code) + ")";
  }
}

}  // namespace

bool OpenEdfRecord(const std::string& path, EcgRecord& record, std::string& error) {
  // The fixed header is read here first: a file tagged EDF+ that holds no
  // annotation signal (which EDFlib refuses) is plain EDF, and the data
  // record's duration is taken at its field's full precision. A header this
  // reading refuses is left to EDFlib to judge and name.
  EdfHeader fixed;
  std::string ignored;
  auto file = OpenForReading(path, ignored);
  const bool haveFixed = file && ReadEdfHeader(*file, fixed, ignored);
  if (haveFixed && OpenTaggedPlusAsPlain(path, fixed, file, record)) return true;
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
  // What the file says, in the terms both readings of it share.
  EdfFacts facts;
  facts.plus = h->filetype == EDFLIB_FILETYPE_EDFPLUS || h->filetype == EDFLIB_FILETYPE_BDFPLUS;
  facts.patient = Trimmed(h->patient);
  facts.recording = Trimmed(h->recording);
  facts.patientName = Trimmed(h->patient_name);
  facts.gender = Trimmed(h->gender);
  facts.patientCode = Trimmed(h->patientcode);
  facts.adminCode = Trimmed(h->admincode);
  facts.technician = Trimmed(h->technician);
  facts.birthYear = h->birthdate_year;
  facts.birthMonth = h->birthdate_month;
  facts.birthDay = h->birthdate_day;
  facts.start.year = h->startdate_year;
  facts.start.month = h->startdate_month;
  facts.start.day = h->startdate_day;
  facts.start.hour = h->starttime_hour;
  facts.start.minute = h->starttime_minute;
  facts.start.second = h->starttime_second + static_cast<double>(h->starttime_subsecond) / EDFLIB_TIME_DIMENSION;
  facts.recordSeconds =
      haveFixed ? fixed.duration : static_cast<double>(h->datarecord_duration) / EDFLIB_TIME_DIMENSION;
  for (int i = 0; i < h->edfsignals; ++i) {
    const edf_param_struct& p = h->signalparam[i];
    facts.signals.push_back({Trimmed(p.label), Trimmed(p.physdimension), p.phys_min, p.phys_max,
                             p.smp_in_datarecord, p.smp_in_file});
  }
  if (!DescribeEdfRecord(path, facts, record, error)) return false;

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
