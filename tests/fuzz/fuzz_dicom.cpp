// libFuzzer target: the DICOM waveform reader, from a file's bytes through
// DCMTK's parser to every signal's samples, read in a few stretches.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/dicom_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EcgRecord record;
  std::string error;
  if (!DicomRecordFromBytes(std::span<const std::uint8_t>(data, size), "fuzz", record, error)) {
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
