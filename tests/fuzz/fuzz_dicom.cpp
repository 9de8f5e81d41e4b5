// libFuzzer target: the DICOM waveform reader, from a file's bytes through
// DCMTK's parser to every signal's samples, read in a few stretches. The
// bytes go through a file, as the importer reads them.
#include "formats/dicom_record.h"
#include "fuzz/fuzz_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::OpenAndRead(data, size, OpenDicomRecord, LooksLikeDicom);
  return 0;
}
