// libFuzzer target: the GDF reader (versions 1 and 2), from a file's bytes
// through its headers to every signal's samples.
#include "formats/record_files.h"
#include "fuzz/fuzz_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::OpenAndRead(data, size, OpenGdfRecord, LooksLikeGdf);
  return 0;
}
