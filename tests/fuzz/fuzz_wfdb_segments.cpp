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
// One directory for the whole run, removed when it ends.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    char name[] = "/tmp/fuzz_wfdb_segments_XXXXXX";
    if (!mkdtemp(name)) std::abort();
    path = name;
  }
  ~ScratchDir() {
    for (const char* f : {"/m.hea", "/a.hea", "/a.dat"}) unlink((path + f).c_str());
    rmdir(path.c_str());
  }
};

void Put(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) || std::fclose(f) != 0)
    std::abort();
}

// The piece of the input up to the next NUL, or all that is left.
std::string_view Take(std::string_view& rest) {
  const std::size_t cut = rest.find('\0');
  std::string_view piece = rest.substr(0, cut);
  rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  return piece;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchDir dir;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  Put(dir.path + "/m.hea", Take(rest));
  Put(dir.path + "/a.hea", Take(rest));
  Put(dir.path + "/a.dat", rest);
  EcgRecord record;
  std::string error;
  if (!OpenWfdbRecord(dir.path + "/m", record, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  fuzzing::ReadEvery(record);
  return 0;
}
