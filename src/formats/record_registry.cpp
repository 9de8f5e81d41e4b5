#include "formats/record_registry.h"

#include <sys/stat.h>

#include "formats/dicom_record.h"
#include "formats/record_files.h"

namespace {
// WFDB first: a record given without extension has no bytes of its own to
// look at. The others are told apart by their first bytes.
constexpr RecordReader kReaders[] = {
    {"WFDB", "a WFDB record", LooksLikeWfdb, OpenWfdbRecord, ".hea"},
    {"EDF", "an EDF file", LooksLikeEdf, OpenEdfRecord, ".edf .bdf"},
    {"GDF", "a GDF file", LooksLikeGdf, OpenGdfRecord, ".gdf"},
    {"HL7 aECG", "an HL7 aECG document", LooksLikeAecg, OpenAecgRecord, ".xml"},
    {"DICOM", "a DICOM file", LooksLikeDicom, OpenDicomRecord, ".dcm"},
};
}  // namespace

std::span<const RecordReader> RecordReaders() { return kReaders; }

const RecordReader* FindRecordReader(const std::string& path) {
  for (const RecordReader& r : kReaders)
    if (r.looksLike(path)) return &r;
  return nullptr;
}

bool OpenRecord(const std::string& path, EcgRecord& record, std::string& error) {
  if (const RecordReader* r = FindRecordReader(path)) return r->open(path, record, error);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return error = path + ": no such file or WFDB record", false;
  std::string known;
  for (const RecordReader& r : kReaders) known += (known.empty() ? "" : ", ") + std::string(r.format);
  return error = path + ": not a record of a known format (" + known + ")", false;
}
