// libFuzzer target: the HL7 aECG reader, from a document's bytes through
// libxml2's streaming parser to every lead's samples, and the chooser's look
// at a document's head (UTF-8 or UTF-16).
#include "formats/aecg_document.h"
#include "formats/record_files.h"
#include "fuzz/fuzz_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::OpenAndRead(data, size, OpenAecgRecord, LooksLikeAecg);
  IsAecgRoot(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
