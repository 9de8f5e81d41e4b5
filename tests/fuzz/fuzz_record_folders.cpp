// libFuzzer target: a record seen as folders. The input is a WFDB header's
// text, a NUL, then the bytes of its signal file; both go into a directory of
// their own, which is then walked as the file chooser walks it: the record's
// folder, the first and last entry of every level down to the strips, and
// those strips read. Every name must be an 8.3 name, given once, found again
// by Stat as what the listing said; a strip reads whole or empty; nothing
// can be written inside the record.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_record.h"
#include "host/common/posix_files.h"
#include "host/records/record_folders.h"
#include "platform/cp866.h"
#include "platform/dos_names.h"

namespace {
struct Entry {
  std::string name;
  bool dir;
};

// A signal's folder is named from its label, a host name that the DOS view
// aliases: whole UTF-8, no slash or control character, no leading point.
bool HostName(const std::string& name) {
  if (name.empty() || name[0] == '.') return false;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t from = i;
    const char32_t c = cp866::NextUtf8(name, i);
    if ((c == 0xFFFD && name.substr(from, i - from) != "\xEF\xBF\xBD") || c == '/' || c < 0x20 || c == 0x7F)
      return false;
  }
  return true;
}

std::vector<Entry> List(RecordFolders& files, const std::string& dir, bool signals) {
  std::vector<Entry> out;
  std::set<std::string> seen;
  files.EachEntry(dir, [&](HostEntry&& e) {
    auto dos = ShortName(e.name);
    const bool named = dos && *dos == e.name;
    if (!(named || (signals && e.kind == HostKind::Directory && HostName(e.name))) || !seen.insert(e.name).second)
      std::abort();
    if (e.kind != HostKind::Directory && e.kind != HostKind::Regular) std::abort();
    out.push_back({e.name, e.kind == HostKind::Directory});
  });
  if (out.size() > 150) std::abort();  // two chooser pages at the most
  return out;
}

void Walk(RecordFolders& files, const std::string& dir, int depth) {
  if (depth > 6) std::abort();
  std::vector<Entry> entries = List(files, dir, depth == 0);
  for (std::size_t i : {std::size_t{0}, entries.size() - 1}) {
    if (i >= entries.size()) continue;
    const std::string path = dir + "/" + entries[i].name;
    auto st = files.Stat(path);
    if (!st || (st->kind == HostKind::Directory) != entries[i].dir) std::abort();
    if (entries[i].dir) {
      Walk(files, path, depth + 1);
      continue;
    }
    int h = -1;
    if (files.Open(path, true, h) != 0) std::abort();  // the trial open for writing
    std::vector<std::uint8_t> buf(2048);
    std::size_t got = 0, put = 0;
    if (files.Read(h, buf, got) != 0 || (got != 0 && got != 1405)) std::abort();
    if (files.Write(h, buf, put) == 0 || put != 0) std::abort();
    files.Close(h);
    int made = -1;
    if (files.Create(dir + "/NEW.CAR", false, made) == 0 || files.Remove(path) == 0) std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::ScratchDir scratch("record_folders");
  // Each input is a record of its own: their scales are kept in the
  // scratch directory, which goes with the run, not in the user's cache.
  static const bool cacheSet = setenv("XDG_CACHE_HOME", (scratch.path + "/cache").c_str(), 1) == 0;
  (void)cacheSet;
  std::size_t cut = 0;
  while (cut < size && data[cut] != 0) ++cut;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::PutFile(scratch.path + "/r.hea", bytes.substr(0, cut));
  fuzzing::PutFile(scratch.path + "/r.dat", bytes.substr(std::min(cut + 1, size)));
  PosixFiles posix;
  RecordFolders files(posix, "fuzz_record_folders");
  bool listed = false;
  files.EachEntry(scratch.path, [&](HostEntry&& e) {
    if (e.name == "r.hea") listed = e.kind == HostKind::Directory;
  });
  if (!listed) std::abort();
  Walk(files, scratch.path + "/r.hea", 0);
  return 0;
}
