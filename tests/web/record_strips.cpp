// Writes strips of a record as the record folders make them, so that the
// web page's build and the desktop's can be held against each other byte
// for byte: every STRIDE-th strip in the folders' order (each signal, each
// time folder), into OUT-DIR, named by its path in the record with "/" made
// "_"; and the record's beat labels, where it carries them, as beats.txt
// (a line each: its time in microseconds and its label, or the one line
// that says why there are none).
//   record_strips RECORD-FILE OUT-DIR STRIDE
//   record_strips --refusal RECORD-FILE      prints the line the record is refused with
// Exit status: 0 written (or refused), 1 a strip could not be read or
// written (or the record opened), 2 usage.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/record_registry.h"
#include "host/common/posix_files.h"
#include "host/records/record_folders.h"

namespace {

bool WriteStrip(RecordFolders& records, const std::string& path, const std::string& out) {
  int handle = 0;
  if (records.Open(path, false, handle) != 0) return false;
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[4096];
  for (std::size_t got = 1; got > 0;) {
    if (records.Read(handle, block, got) != 0) return false;
    bytes.insert(bytes.end(), block, block + got);
  }
  records.Close(handle);
  std::FILE* f = std::fopen(out.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && !bytes.empty();
  return std::fclose(f) == 0 && ok;
}

bool WriteBeats(const std::string& record, const std::string& out) {
  EcgRecord opened;
  std::string text, error;
  if (!OpenRecord(record, opened, error)) return std::fprintf(stderr, "record_strips: %s\n", error.c_str()), false;
  if (!opened.beats) return true;
  std::vector<BeatLabel> beats;
  if (opened.beats(beats, error)) {
    for (const BeatLabel& b : beats) text += std::to_string(std::llround(b.seconds * 1e6)) + " " + b.label + "\n";
  } else {
    text = error + "\n";
  }
  std::FILE* f = std::fopen(out.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--refusal") {
    EcgRecord record;
    std::string error;
    if (OpenRecord(argv[2], record, error)) return 1;
    std::printf("%s\n", error.c_str());
    return 0;
  }
  if (argc != 4 || std::atoll(argv[3]) < 1) {
    std::fprintf(stderr, "usage: record_strips RECORD-FILE OUT-DIR STRIDE\n");
    return 2;
  }
  const std::string record = argv[1], outDir = argv[2];
  const long long stride = std::atoll(argv[3]);
  // Before the folders open the record: EDFlib opens a file only once.
  if (!WriteBeats(record, outDir + "/beats.txt")) return 1;
  PosixFiles host;
  RecordFolders records(host, "record_strips");
  long long seen = 0, written = 0;
  bool ok = true;
  std::vector<std::string> folders = {""};
  while (ok && !folders.empty()) {
    const std::string folder = folders.back();
    folders.pop_back();
    std::vector<std::string> below;
    for (HostEntry& e : records.ListDir(record + folder)) {
      const std::string inside = folder + "/" + e.name;
      if (e.kind == HostKind::Directory) {
        below.push_back(inside);
      } else if (seen++ % stride == 0) {
        std::string flat = inside.substr(1);
        for (char& c : flat) c = c == '/' ? '_' : c;
        ok = ok && WriteStrip(records, record + inside, outDir + "/" + flat);
        ++written;
      }
    }
    folders.insert(folders.end(), below.rbegin(), below.rend());
  }
  std::printf("%lld of %lld strips written\n", written, seen);
  return ok && written > 0 ? 0 : 1;
}
