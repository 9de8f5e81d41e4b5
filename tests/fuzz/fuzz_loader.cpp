// libFuzzer target: the cardiogram loader over a file of arbitrary bytes,
// the sample-text parser, and the DOS names made from arbitrary host names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../test_host.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "shell/cardiogram_file.h"
#include "workstation.h"

namespace {
// One directory "/" holding F.CAR with the fuzzer's bytes.
class MemoryFiles : public HostFileSystem {
 public:
  explicit MemoryFiles(std::string_view bytes) : bytes_(bytes) {}
  std::vector<HostEntry> ListDir(const std::string& dir) override {
    if (dir != "/") return {};
    return {{"F.CAR", HostKind::Regular, true}};
  }
  std::optional<HostEntry> Stat(const std::string& path) override {
    if (path == "/") return HostEntry{"/", HostKind::Directory, true};
    if (path == "/F.CAR") return HostEntry{"F.CAR", HostKind::Regular, true};
    return std::nullopt;
  }
  int Open(const std::string& path, bool, int& handle) override {
    if (path != "/F.CAR") return 2;
    pos_ = 0;
    handle = 3;
    return 0;
  }
  int Read(int, std::span<std::uint8_t> into, std::size_t& got) override {
    got = std::min(into.size(), bytes_.size() - pos_);
    std::copy_n(bytes_.data() + pos_, got, into.data());
    pos_ += got;
    return 0;
  }
  int Close(int) override { return 0; }
  std::string RealPath(const std::string& path) override { return path; }
  std::string ExecutablePath() override { return "/VELMOR.EXE"; }
  std::string WorkingDir() override { return "/"; }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  ParseSampleText(bytes);
  std::string_view firstPart = bytes.substr(0, bytes.find('\0'));
  MatchMask(firstPart, bytes.substr(std::min(bytes.size(), firstPart.size() + 1)));
  NormalizeDosName(firstPart, true);
  if (!firstPart.empty() && firstPart.find('/') == std::string_view::npos) {
    DirNames names;
    std::vector<HostEntry> entries = {{std::string(firstPart), HostKind::Regular, true},
                                      {std::string(firstPart) + "x", HostKind::Regular, true}};
    auto dos = AssignDosNames(names, entries);
    for (const auto& n : dos)
      if (n.size() > 12 || n.empty()) std::abort();
  }

  TestPc t;
  t.pc.dos.files = std::make_unique<MemoryFiles>(bytes);
  if (!MountDrives(t.pc, {}).empty()) std::abort();
  Workstation ws(t.pc);
  std::size_t freeBefore = MemAvail(t.pc);
  try {
    LoadCardiogram(ws, "C:\\F.CAR");
    if (size < 1405 || MemAvail(t.pc) != freeBefore) std::abort();
  } catch (const ProgramExit& e) {
    if (e.code != 100 || size >= 1405) std::abort();
  }
  for (const HeaderField* f : {&ws.header.Date, &ws.header.Doctor})
    if (f->length > 30) std::abort();
  return 0;
}
