// Times the file chooser opening on a directory of many files: from the call
// to the moment it first asks the keyboard, when its window is drawn and
// handed to the host. Each run starts on a fresh PC (no names known yet, as
// at the first open of a run); a second open on the same PC is timed too.
//   chooser_bench DIR [RUNS]
// With --record, a record file instead: from its first listing, through the
// first entry of each folder, to the bytes of its first strip, each run on
// fresh record folders (the record opened anew), with the record's scale
// weighed (cold) and from the cache (warm), beside the strip weighed alone
// as before a record had one scale, each on the clock and in processor
// time over every thread.
//   chooser_bench --record FILE [RUNS]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chooser/drive_list.h"
#include "chooser/file_chooser.h"
#include "host/common/host_options.h"
#include "host/common/posix_files.h"
#include "host/records/record_folders.h"
#include "host/records/record_tree.h"
#include "formats/record_registry.h"
#include "strips/strips.h"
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

// The process's peak resident memory so far.
long PeakKb() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_maxrss;
}

// The processor time the process has spent so far, every thread of it (a
// long record is weighed on several), in ms.
double ProcessorMs() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(use.ru_utime) + ms(use.ru_stime);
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

// The first strip as it was made before a record had one scale: the record
// opened, its tree laid out and the strip weighed alone, nothing else read.
std::size_t FirstStripWeighedAlone(const std::string& record) {
  EcgRecord r;
  std::string error;
  if (!OpenRecord(record, r, error)) return 0;
  const RecordTree tree = PlanRecordTree(r);
  if (tree.signals.empty()) return 0;
  Strips strips;
  if (!MakeStrips(r, tree.signals[0].signal, 0, 1, kScaleOfEachStrip, nullptr, strips, error)) return 0;
  return 1405;
}

// Times a walk to the first strip, runs times, on the clock and in
// processor time over every thread; each run begins with fresh (an empty
// cache) unless warm.
struct Times {
  std::vector<double> wall, processor;
};
bool Timed(const std::string& record, int runs, const std::function<std::size_t()>& walk,
           const std::function<void()>& fresh, Times& times) {
  for (int i = 0; i < runs; ++i) {
    if (fresh) fresh();
    const double busy = ProcessorMs();
    auto start = Clock::now();
    std::size_t got = walk();
    times.wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    times.processor.push_back(ProcessorMs() - busy);
    if (got != 1405) {
      std::fprintf(stderr, "chooser_bench: %s: no whole first strip (%zu bytes)\n", record.c_str(), got);
      return false;
    }
  }
  return true;
}

// The record's scale is kept in a cache of the bench's own: emptied before
// each cold run, kept for the warm ones.
int RecordBench(const std::string& record, int runs) {
  char dir[] = "/tmp/chooser-bench-cache-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  setenv("XDG_CACHE_HOME", dir, 1);
  const std::string entries = std::string(dir) + "/velmor";
  auto empty = [&] {
    std::error_code ec;
    std::filesystem::remove_all(entries, ec);
  };
  Times cold, warm, alone;
  auto walk = [&] { return FirstStrip(record); };
  bool ok = Timed(record, runs, walk, empty, cold) && Timed(record, runs, walk, nullptr, warm) &&
            Timed(record, runs, [&] { return FirstStripWeighedAlone(record); }, nullptr, alone);
  empty();
  rmdir(dir);
  if (!ok) return 1;
  auto figure = [](const Times& t) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "median %.2f ms (max %.2f), processor %.2f ms over every thread", Median(t.wall),
                  *std::max_element(t.wall.begin(), t.wall.end()), Median(t.processor));
    return std::string(buf);
  };
  std::printf("%s: its folders listed and first strip read, %d runs each:\n"
              "  cold (the record weighed for its scale)  %s\n"
              "  warm (its scale from the cache)          %s\n"
              "  the strip weighed alone (before)         %s\n",
              record.c_str(), runs, figure(cold).c_str(), figure(warm).c_str(), figure(alone).c_str());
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
  long firstPeakKb = 0;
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
    // What a first open costs a process that makes no other: its peak so
    // far, before the next open and the runs after it, whose memory the
    // allocator may keep.
    if (i == 0) firstPeakKb = PeakKb();
    again.push_back(OpenMs(pc, ws, host));
  }
  std::printf("chooser open to drawn window, %d runs: first open median %.1f ms (max %.1f), "
              "next open median %.1f ms (max %.1f) (target: under 60 ms at 100,000 entries); "
              "peak memory at the first open %ld KB\n",
              runs, Median(first), *std::max_element(first.begin(), first.end()), Median(again),
              *std::max_element(again.begin(), again.end()), firstPeakKb);
  return 0;
}
