// records.js: the record folders of the web page in a program of their own,
// loaded by the page only once a record is added, so that the workstation's
// program carries none of the readers and their libraries to its first
// picture. It keeps its own copy of the added files (the page writes each
// into both programs' file systems) and answers the workstation's file
// calls on paths in and at records (page_records.h is the other side).
//
// Each call answers with a text in a buffer the caller gives: an entry is
// "K STAMP NAME\n", K being d (directory) or r (regular file).
#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "host/common/posix_files.h"
#include "host/records/record_folders.h"

namespace {

struct Records {
  PosixFiles host;
  RecordFolders folders{host, "velmor"};
};

Records& TheRecords() {
  static Records records;
  return records;
}

std::string EntryLine(const HostEntry& e) {
  // "f": a record file shown as a folder; "d" a folder, "r" a strip.
  const char* kind = e.kind != HostKind::Directory ? "r " : e.fileFolder ? "f " : "d ";
  return std::string(kind) + std::to_string(e.stamp) + " " + e.name + "\n";
}

// Copies text into out (size bytes); the length it needs, so that a caller
// whose buffer was too small can ask again.
int Answer(const std::string& text, char* out, int size) {
  if (static_cast<int>(text.size()) < size) std::memcpy(out, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

}  // namespace

extern "C" {

// Whether the path is a record file or lies inside one.
EMSCRIPTEN_KEEPALIVE int RecordsClaims(const char* path) { return TheRecords().folders.Virtual(path) ? 1 : 0; }

// The entries of a folder inside a record.
EMSCRIPTEN_KEEPALIVE int RecordsList(const char* dir, char* out, int size) {
  std::string text;
  TheRecords().folders.EachEntry(dir, [&](HostEntry&& e) { text += EntryLine(e); });
  return Answer(text, out, size);
}

// The entry at a path in or at a record ("" when there is none).
EMSCRIPTEN_KEEPALIVE int RecordsStat(const char* path, char* out, int size) {
  auto e = TheRecords().folders.Stat(path);
  return Answer(e ? EntryLine(*e) : "", out, size);
}

// Opens a strip: a handle, or minus the DOS error.
EMSCRIPTEN_KEEPALIVE int RecordsOpen(const char* path) {
  int handle = 0;
  const int error = TheRecords().folders.Open(path, false, handle);
  return error ? -error : handle;
}

// Reads up to size bytes of an open strip; how many came, or minus the DOS error.
EMSCRIPTEN_KEEPALIVE int RecordsRead(int handle, std::uint8_t* into, int size) {
  std::size_t got = 0;
  const int error = TheRecords().folders.Read(handle, {into, static_cast<std::size_t>(size)}, got);
  return error ? -error : static_cast<int>(got);
}

EMSCRIPTEN_KEEPALIVE int RecordsClose(int handle) { return TheRecords().folders.Close(handle); }

EMSCRIPTEN_KEEPALIVE int RecordsRealPath(const char* path, char* out, int size) {
  return Answer(TheRecords().folders.RealPath(path), out, size);
}

}  // extern "C"

int main() { return 0; }
