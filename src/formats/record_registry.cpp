#include "formats/record_registry.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>

#include "formats/dicom_record.h"
#include "formats/edf_direct_record.h"
#include "formats/fail.h"
#include "formats/record_bytes.h"
#include "formats/record_files.h"

namespace {
// WFDB first: a record given without extension has no bytes of its own to
// look at. The others are told apart by their first bytes. A build without
// one of the libraries a reader needs (the web page has no EDFlib) leaves
// that reader out, and its files stay plain files.
constexpr RecordReader kReaders[] = {
    {"WFDB", "a WFDB record", LooksLikeWfdb, OpenWfdbRecord, ".hea"},
#ifndef VELMOR_WITHOUT_EDFLIB
    {"EDF", "an EDF file", LooksLikeEdf, OpenEdfRecord, ".edf .bdf", ClaimsEdf},
#else
    // Without EDFlib (the page) the file's own bytes are read, checked as
    // EDFlib checks them.
    {"EDF", "an EDF file", LooksLikeEdf, OpenEdfRecordDirect, ".edf .bdf", ClaimsEdf},
#endif
    {"GDF", "a GDF file", LooksLikeGdf, OpenGdfRecord, ".gdf", LooksLikeGdf},
#ifndef VELMOR_WITHOUT_LIBXML2
    {"HL7 aECG", "an HL7 aECG document", LooksLikeAecg, OpenAecgRecord, ".xml", ClaimsAecg},
#endif
    {"DICOM", "a DICOM file", LooksLikeDicom, OpenDicomRecord, ".dcm", ClaimsDicom},
    {"SCP-ECG", "an SCP-ECG record", LooksLikeScp, OpenScpRecord, ".scp", ClaimsScp},
};

// Every reader's samples pass one check: a value that is not a number or
// stands for more than kMaxMillivolts is refused, naming the signal and the
// sample, rather than drawn as a trace held on the panel's edge.
SignalReader CheckedReader(SignalReader read, const std::vector<EcgSignal>& signals) {
  std::vector<std::string> labels;
  for (const EcgSignal& s : signals) labels.push_back(s.label);
  return [read = std::move(read), labels](int signal, long long first, std::span<double> out, std::string& error) {
    if (!read(signal, first, out, error)) return false;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (std::isfinite(out[i]) && std::fabs(out[i]) <= kMaxMillivolts) continue;
      char value[32];
      std::snprintf(value, sizeof value, "%g", out[i]);
      error = "signal " + std::to_string(signal + 1) + " (" + labels[static_cast<std::size_t>(signal)] + "): sample " +
              std::to_string(first + static_cast<long long>(i) + 1) + " stands for " + value +
              " mV; the record's calibration (gain or physical range) cannot be right";
      return false;
    }
    return true;
  };
}

// A rate no ECG is sampled at says the header is wrong: below one a second
// a strip would span hours of a record and the times it names would
// overflow; above 100,000 no amplifier samples. Every reader passes here.
bool RatesInRange(const std::string& path, const std::vector<EcgSignal>& signals, std::string& error) {
  for (std::size_t i = 0; i < signals.size(); ++i) {
    const double rate = signals[i].rate;
    if (rate >= kMinRate && rate <= kMaxRate) continue;
    char value[32];
    std::snprintf(value, sizeof value, "%g", rate);
    return Fail(error, path + ": signal " + std::to_string(i + 1) + " (" + signals[i].label + "): a sampling rate of " +
                           value + "/s, outside the 1-100000/s an ECG is sampled at");
  }
  return true;
}
}  // namespace

std::span<const RecordReader> RecordReaders() { return kReaders; }

const RecordReader* FindRecordReader(const std::string& path) {
  // Something that is not a plain file (a FIFO would hang the first read, a
  // device never ends) is looked at only as the name of a WFDB record, whose
  // header is a file of its own beside it.
  const bool plain = NotAFileKind(path).empty();
  for (const RecordReader& r : kReaders)
    if ((plain || &r == &kReaders[0]) && r.looksLike(path)) return &r;
  return nullptr;
}

bool OpenRecord(const std::string& path, EcgRecord& record, std::string& error) {
  if (const RecordReader* r = FindRecordReader(path)) {
    if (!r->open(path, record, error)) return false;
    if (!RatesInRange(path, record.signals, error)) {
      record = EcgRecord{};
      return false;
    }
    record.read = CheckedReader(std::move(record.read), record.signals);
    return true;
  }
  if (std::string kind = NotAFileKind(path); !kind.empty())
    return Fail(error, path + ": " + kind + ", not a record");
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return Fail(error, path + ": no such file or WFDB record");
  std::string known;
  for (const RecordReader& r : kReaders) known += (known.empty() ? "" : ", ") + std::string(r.format);
  return Fail(error, path + ": not a record of a known format (" + known + ")");
}
