// What the record readers' fuzz targets share: the input written to one
// scratch file (the readers read files, as the importer gives them), opened
// by the reader, and every signal read in a few stretches. A reader that
// refuses must say why; one that opens must give every sample inside a
// signal's length and refuse one past it.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ecg_record.h"

namespace fuzzing {

// One file for the whole run, removed when it ends.
struct ScratchFile {
  std::string path;
  ScratchFile() {
    char name[] = "/tmp/fuzz_record_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    path = name;
  }
  ~ScratchFile() { unlink(path.c_str()); }
};

// One directory for the whole run, removed with what was put in it when the
// run ends; tag names the target in its name.
struct ScratchDir {
  std::string path;
  explicit ScratchDir(const std::string& tag) {
    std::string name = "/tmp/fuzz_" + tag + "_XXXXXX";
    if (!mkdtemp(name.data())) std::abort();
    path = name;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// The bytes as the whole of a file; a file that cannot be written ends the
// run, as the target could then test nothing.
inline void PutFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) || std::fclose(f) != 0)
    std::abort();
}

using Opener = bool (*)(const std::string& path, EcgRecord& record, std::string& error);
using Recogniser = bool (*)(const std::string& path);

// Every signal of an opened record read in a few stretches, and its whole
// check run where it has one.
inline void ReadEvery(EcgRecord& record) {
  std::string error;
  if (record.signals.empty()) std::abort();
  for (std::size_t i = 0; i < record.signals.size() && i < 64; ++i) {
    const long long length = record.signals[i].length;
    for (long long first : {0LL, length / 2, length - 3}) {
      if (first < 0) continue;
      std::vector<double> out(static_cast<std::size_t>(std::min(16LL, length - first)));
      if (!record.read(static_cast<int>(i), first, out, error)) std::abort();
    }
    std::vector<double> past(4);
    if (record.read(static_cast<int>(i), std::max(0LL, length - 1), past, error)) std::abort();
  }
  error.clear();
  if (record.verify && !record.verify(error) && error.empty()) std::abort();
  // Beat labels: in time order within reach of the record, or none with
  // the reason.
  std::vector<BeatLabel> beats;
  error.clear();
  if (record.beats && !record.beats(beats, error) && error.empty()) std::abort();
  for (std::size_t k = 0; k < beats.size(); ++k)
    if (!(beats[k].seconds >= 0) || !std::isfinite(beats[k].seconds) || (k && beats[k].seconds < beats[k - 1].seconds))
      std::abort();
}

// The reader's test of a file's first bytes runs too, where it has one.
inline void OpenAndRead(const std::uint8_t* data, std::size_t size, Opener open, Recogniser looksLike = nullptr) {
  static const ScratchFile scratch;
  PutFile(scratch.path, std::string_view(reinterpret_cast<const char*>(data), size));
  if (looksLike) looksLike(scratch.path);
  EcgRecord record;
  std::string error;
  if (!open(scratch.path, record, error)) {
    if (error.empty()) std::abort();
    return;
  }
  ReadEvery(record);
}

}  // namespace fuzzing
