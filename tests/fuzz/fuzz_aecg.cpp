// libFuzzer target: the HL7 aECG reader, from a document's bytes through
// libxml2's streaming parser to every lead's samples, and the chooser's look
// at a document's head (UTF-8 or UTF-16), both through the file.
#include "formats/record_files.h"
#include "fuzz/fuzz_record.h"

namespace {
bool LooksAndClaims(const std::string& path) {
  const bool looks = LooksLikeAecg(path);
  return ClaimsAecg(path) || looks;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::OpenAndRead(data, size, OpenAecgRecord, LooksAndClaims);
  return 0;
}
