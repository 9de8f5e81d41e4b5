// libFuzzer target: the HL7 aECG reader, from a document's bytes through
// libxml2's streaming parser to every lead's samples.
#include "formats/record_files.h"
#include "fuzz/fuzz_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::OpenAndRead(data, size, OpenAecgRecord, LooksLikeAecg);
  return 0;
}
