// libFuzzer target: the DICOM waveform reader, from a file's bytes through
// DCMTK's parser to every signal's samples, read in a few stretches. The
// bytes go through a file, as the importer reads them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/dicom_record.h"

namespace {
// One file for the whole run, removed when it ends.
struct ScratchFile {
  std::string path;
  ScratchFile() {
    char name[] = "/tmp/fuzz_dicom_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    path = name;
  }
  ~ScratchFile() { unlink(path.c_str()); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile scratch;
  const std::string& path = scratch.path;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
  LooksLikeDicom(path);
  EcgRecord record;
  std::string error;
  if (!OpenDicomRecord(path, record, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (record.signals.empty()) std::abort();
  for (std::size_t i = 0; i < record.signals.size() && i < 64; ++i) {
    const long long length = record.signals[i].length;
    for (long long first : {0LL, length / 2, length - 3}) {
      if (first < 0) continue;
      std::vector<double> out(static_cast<std::size_t>(std::min(16LL, length - first)));
      // Inside the signal's length, a read must succeed.
      if (!record.read(static_cast<int>(i), first, out, error)) std::abort();
    }
    std::vector<double> past(4);
    if (record.read(static_cast<int>(i), length - 1, past, error)) std::abort();
  }
  return 0;
}
