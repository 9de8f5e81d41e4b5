// Times the file chooser opening on a directory of many files: from the call
// to the moment it first asks the keyboard, when its window is drawn and
// handed to the host. Each run starts on a fresh PC (no names known yet, as
// at the first open of a run); a second open on the same PC is timed too.
//   chooser_bench DIR [RUNS]
// With --record, a record file instead: from its first listing, through the
// first entry of each folder, to the bytes of its first strip, each run on
// fresh record folders (the record opened anew).
//   chooser_bench --record FILE [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "chooser/drive_list.h"
#include "chooser/file_chooser.h"
#include "host/common/host_options.h"
#include "host/common/posix_files.h"
#include "host/records/record_folders.h"
#include "platform/pc.h"
#include "shell/cardiogram_file.h"
#include "shell/workstation.h"

namespace {
using Clock = std::chrono::steady_clock;

// Answers the chooser's first key question with Esc and notes when it came.
class StopwatchHost : public HostPort {
 public:
  Clock::time_point asked{};
  bool seen = false;
  void Present(const Display&) override {}
  std::optional<KeyEvent> PollKey() override {
    if (!seen) {
      asked = Clock::now();
      seen = true;
    }
    return KeyEvent{KeyEvent::Kind::Char, 27};
  }
  int WaitForKey() override { return 0; }
  int Delay(std::uint32_t) override { return 0; }
  LocalTime Now() override { return {}; }
  void ConsoleLine(std::string_view) override {}
  ProcessorInfo Processor() override { return {"bench", 1}; }
};

double OpenMs(Pc& pc, Workstation& ws, StopwatchHost& host) {
  host.seen = false;
  ChangeDir(pc, ws.ProgramDir);
  auto start = Clock::now();
  FileChooser(ws.pc, ws.chooser, ws.ProgramDir);
  return std::chrono::duration<double, std::milli>(host.asked - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Lists the record's folder and each first folder below it, then reads the
// first strip: what a walk into a record down to its first strip costs.
// The strip's size (0: none found).
std::size_t FirstStrip(const std::string& record) {
  PosixFiles hostFiles;
  RecordFolders files(hostFiles, "chooser_bench");
  std::string at = record;
  for (;;) {
    std::optional<HostEntry> first;
    files.EachEntry(at, [&](HostEntry&& e) {
      if (!first || e.name < first->name) first = std::move(e);
    });
    if (!first) return 0;
    at += "/" + first->name;
    if (first->kind != HostKind::Directory) break;
  }
  int handle = -1;
  if (files.Open(at, false, handle) != 0) return 0;
  std::vector<std::uint8_t> bytes(2048);
  std::size_t got = 0;
  files.Read(handle, bytes, got);
  files.Close(handle);
  return got;
}

int RecordBench(const std::string& record, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    std::size_t got = FirstStrip(record);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (got != 1405) {
      std::fprintf(stderr, "chooser_bench: %s: no whole first strip (%zu bytes)\n", record.c_str(), got);
      return 1;
    }
  }
  std::printf("%s: its folders listed and first strip read, %d runs: median %.2f ms (max %.2f)\n", record.c_str(),
              runs, Median(times), *std::max_element(times.begin(), times.end()));
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: chooser_bench DIR [RUNS] | --record FILE [RUNS]\n");
    return 2;
  }
  if (std::string(argv[1]) == "--record") {
    if (argc < 3) {
      std::fprintf(stderr, "usage: chooser_bench --record FILE [RUNS]\n");
      return 2;
    }
    return RecordBench(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 20);
  }
  int runs = argc > 2 ? std::atoi(argv[2]) : 20;
  std::vector<double> first, again;
  for (int i = 0; i < runs; ++i) {
    StopwatchHost host;
    PosixFiles hostFiles;
    RecordFolders files(hostFiles, "chooser_bench");
    Pc pc({host, &files});
    HostOptions options;
    options.home = argv[1];
    options.cwd = argv[1];
    if (std::string fault = MountHostDrives(pc, options); !fault.empty()) {
      std::fprintf(stderr, "chooser_bench: %s\n", fault.c_str());
      return 1;
    }
    Workstation ws(pc);
    FillChooserSettings(ws.chooser);
    NoteProgramDir(ws);
    first.push_back(OpenMs(pc, ws, host));
    again.push_back(OpenMs(pc, ws, host));
  }
  std::printf("chooser open to drawn window, %d runs: first open median %.1f ms (max %.1f), "
              "next open median %.1f ms (max %.1f) (target: under 60 ms at 100,000 entries)\n",
              runs, Median(first), *std::max_element(first.begin(), first.end()), Median(again),
              *std::max_element(again.begin(), again.end()));
  return 0;
}
