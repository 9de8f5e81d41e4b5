// libFuzzer target: a multi-segment WFDB record. The input is the record's
// header text, a NUL, the text of the header of segment "a", a NUL, then
// the bytes of its signal file "a.dat"; the three go into a directory of
// their own, the record is opened as the importer opens it, every signal
// read in a few stretches and the checksums verified.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/record_files.h"
#include "fuzz/fuzz_record.h"

namespace {
// The piece of the input up to the next NUL, or all that is left.
std::string_view Take(std::string_view& rest) {
  const std::size_t cut = rest.find('\0');
  std::string_view piece = rest.substr(0, cut);
  rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  return piece;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::ScratchDir dir("wfdb_segments");
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  fuzzing::PutFile(dir.path + "/m.hea", Take(rest));
  fuzzing::PutFile(dir.path + "/a.hea", Take(rest));
  fuzzing::PutFile(dir.path + "/a.dat", rest);
  EcgRecord record;
  std::string error;
  if (!OpenWfdbRecord(dir.path + "/m", record, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  fuzzing::ReadEvery(record);
  return 0;
}
