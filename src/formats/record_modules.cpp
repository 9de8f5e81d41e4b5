// The DICOM and aECG readers as the registry sees them: a look at the
// file's first bytes here, the reading itself in the format's module,
// loaded when the first such file is claimed or opened.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "formats/aecg_document.h"
#include "formats/dicom_record.h"
#include "formats/fail.h"
#include "formats/record_bytes.h"
#include "formats/record_files.h"
#include "formats/record_module.h"
#include "modules/program_module.h"

namespace {

using RecordModule = ProgramModule<RecordModuleCalls>;

const RecordModule& Dicom() {
  static const RecordModule module("velmor-dicom", kRecordModuleVersion);
  return module;
}

const RecordModule& Aecg() {
  static const RecordModule module("velmor-aecg", kRecordModuleVersion);
  return module;
}

// A file that looks like one of the module's records while the module is
// missing still shows as a record: opening it then says what is missing.
bool Claims(const RecordModule& module, const std::string& path) {
  return module.calls ? module.calls->claims(path.c_str()) != 0 : true;
}

EcgRecord FromView(const RecordModuleCalls& calls, std::shared_ptr<VelmorRecord> opened,
                   const VelmorRecordView& c) {
  EcgRecord value;
  VELMOR_RECORD_FIELDS(VELMOR_MIRROR_FROM, EcgRecord)
  value.signals.resize(static_cast<std::size_t>(std::max(c.signalCount, 0)));
  for (std::size_t i = 0; i < value.signals.size(); ++i) MirrorFrom(c.signals[i], value.signals[i]);
  value.read = [&calls, opened](int signal, long long first, std::span<double> out, std::string& error) {
    ModuleAnswer line{error};
    return calls.read(opened.get(), signal, first, out.data(), out.size(), line.Sink()) != 0;
  };
  if (c.canVerify)
    value.verify = [&calls, opened](std::string& error) {
      ModuleAnswer line{error};
      return calls.verify(opened.get(), line.Sink()) != 0;
    };
  if (c.hasBeats)
    value.beats = [&calls, opened](std::vector<BeatLabel>& beats, std::string& error) {
      ModuleAnswer line{error};
      const VelmorBeat* given = nullptr;
      std::size_t count = 0;
      beats.clear();
      if (calls.beats(opened.get(), &given, &count, line.Sink()) == 0) return false;
      beats.resize(count);
      for (std::size_t i = 0; i < count; ++i) MirrorFrom(given[i], beats[i]);
      return true;
    };
  return value;
}

bool Open(const RecordModule& module, const std::string& path, EcgRecord& record, std::string& error) {
  if (!module.calls) return Fail(error, path + ": " + module.error);
  return OpenThroughModule(*module.calls, path, record, error);
}

}  // namespace

bool OpenThroughModule(const RecordModuleCalls& calls, const std::string& path, EcgRecord& record,
                       std::string& error) {
  VelmorRecordView view{};
  ModuleAnswer line{error};
  VelmorRecord* opened = calls.open(path.c_str(), &view, line.Sink());
  if (!opened) return false;
  record = FromView(calls, std::shared_ptr<VelmorRecord>(opened, calls.close), view);
  return true;
}

bool LooksLikeDicom(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char magic[4] = {};
  ssize_t n = pread(fd, magic, sizeof magic, 128);
  close(fd);
  return n == 4 && std::memcmp(magic, "DICM", 4) == 0;
}

bool ClaimsDicom(const std::string& path) {
  return IsRegularFile(path) && LooksLikeDicom(path) && Claims(Dicom(), path);
}

bool OpenDicomRecord(const std::string& path, EcgRecord& record, std::string& error) {
  return Open(Dicom(), path, record, error);
}

bool LooksLikeAecg(const std::string& path) { return LooksLikeAecgText(FileHead(path, 1 << 16)); }

// Most XML files never name the element in their first 8 KB, where the
// module looks for the root: they cost no parser, nor the module.
bool ClaimsAecg(const std::string& path) {
  const std::string head = FileHead(path, 8 << 10);
  std::string store;
  return AecgAsciiView(head, store).find("AnnotatedECG") != std::string_view::npos && Claims(Aecg(), path);
}

bool OpenAecgRecord(const std::string& path, EcgRecord& record, std::string& error) {
  return Open(Aecg(), path, record, error);
}
