// libFuzzer target: the EDF reader (EDF, EDF+, BDF and BDF+ through
// EDFlib, and its own reading of a file tagged EDF+ that is plain EDF), from
// a file's bytes to every signal's samples.
#include "formats/record_files.h"
#include "fuzz/fuzz_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::OpenAndRead(data, size, OpenEdfRecord, LooksLikeEdf);
  return 0;
}
