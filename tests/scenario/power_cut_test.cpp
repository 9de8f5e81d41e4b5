// What a power cut can do to a run's files: the system calls of a run, seen
// through strace, show every file on the disk before it takes its name and
// the directory synced after; an import's strips take one sync of their file
// system before they take their names (renamed, or linked where they were
// made without one) and one of the folder after, however many strips there
// are. Skipped where strace cannot trace (no ptrace allowed).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scenario/headless_run.h"
#include "scenario/import_run.h"

namespace fs = std::filesystem;

namespace {
// One traced call: its name, its text between the brackets, and whether it
// succeeded.
struct Call {
  std::string name, args;
  bool ok = false;
};

bool StraceWorks() {
#ifdef __SANITIZE_ADDRESS__
  // A sanitizer build's leak checker cannot work under a tracer and says so
  // in a report of its own: the traced runs are left to the plain build.
  return false;
#else
  return std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0;
#endif
}

// The syncs, renames and links of command (a shell command), in order; the
// fds carry their paths (strace -y).
std::vector<Call> Traced(const std::string& command, const fs::path& log) {
  const std::string cmd = "strace -f -qq -y -e trace=fsync,fdatasync,syncfs,rename,renameat,renameat2,link,linkat -o " +
                          scenario::Quote(log.string()) + " sh -c " + scenario::Quote(command);
  std::system(cmd.c_str());
  std::vector<Call> calls;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    // "PID name(args) = result", the PID padded with blanks to a width
    const auto open = line.find('('), close = line.rfind(") = ");
    const auto name = line.find_first_not_of(' ', line.find(' '));
    if (open == std::string::npos || close == std::string::npos || name == std::string::npos || name > open) continue;
    calls.push_back({line.substr(name, open - name), line.substr(open + 1, close - open - 1),
                     line.compare(close + 4, 1, "0") == 0});
  }
  return calls;
}

bool IsRename(const Call& c) { return c.name.starts_with("rename"); }
// A call that gives a file a name: a rename, or a link (of a file made
// without one).
bool IsNaming(const Call& c) { return IsRename(c) || c.name.starts_with("link"); }
bool IsSync(const Call& c) { return c.name == "fsync" || c.name == "fdatasync" || c.name == "syncfs"; }

// The quoted paths in a call's arguments, and the paths of its fds (<...>).
std::vector<std::string> Paths(const Call& c) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < c.args.size(); ++i) {
    const char open = c.args[i];
    if (open != '"' && open != '<') continue;
    const auto end = c.args.find(open == '"' ? '"' : '>', i + 1);
    if (end == std::string::npos) break;
    out.push_back(c.args.substr(i + 1, end - i - 1));
    i = end;
  }
  return out;
}

std::string Canonical(const std::string& p) { return fs::weakly_canonical(p).string(); }
}  // namespace

TEST(PowerCut, ReportPdfAndResultsReachTheDiskBeforeTheirNamesAndTheirDirectoryAfter) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const fs::path dir = scenario::TempDir("power-cut");
  fs::copy_file(fs::path(VELMOR_SOURCE_DIR) / "samples" / "NORM75.CAR", dir / "NORM75.CAR");
  std::string keys;
  if (FILE* p = popen(("bash " + scenario::Quote(std::string(VELMOR_SOURCE_DIR) + "/scripts/analysis_keys.sh")).c_str(), "r")) {
    for (int c; (c = std::fgetc(p)) != EOF;) keys.push_back(static_cast<char>(c));
    pclose(p);
  }
  while (!keys.empty() && keys.back() == '\n') keys.pop_back();
  const std::string d = dir.string();
  // The snapshots apart: a folder beside the cardiogram would be the chooser's first entry.
  const fs::path snaps = scenario::TempDir("power-cut-snaps");
  const std::string run = scenario::Quote(VELMOR_HEADLESS) + " --snap-dir " + scenario::Quote(snaps.string()) +
                          " --drive " + scenario::Quote("C=" + d) + " --home " + scenario::Quote(d) + " --cwd " +
                          scenario::Quote(d) + " --clock '1998-03-05 09:58:00' --results " +
                          scenario::Quote((dir / "results.json").string()) + " --keys " + scenario::Quote(keys) +
                          " >/dev/null 2>&1";
  const auto calls = Traced(run, snaps / "trace.log");

  std::vector<std::string> kept;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (!IsRename(calls[i]) || !calls[i].ok) continue;
    const auto paths = Paths(calls[i]);
    ASSERT_EQ(paths.size(), 2u) << calls[i].args;
    const std::string from = Canonical(paths[0]), to = Canonical(paths[1]);
    if (fs::path(to).parent_path() != fs::path(Canonical(d))) continue;  // the snapshots are not at stake
    kept.push_back(fs::path(to).extension().string());
    bool fileSynced = false, dirSynced = false;
    for (std::size_t k = 0; k < i; ++k)
      if (IsSync(calls[k]) && calls[k].ok && Paths(calls[k]).size() == 1 && Canonical(Paths(calls[k])[0]) == from)
        fileSynced = true;
    for (std::size_t k = i + 1; k < calls.size() && !IsRename(calls[k]); ++k)
      if (calls[k].name == "fsync" && calls[k].ok && Paths(calls[k]).size() == 1 &&
          Canonical(Paths(calls[k])[0]) == Canonical(d))
        dirSynced = true;
    EXPECT_TRUE(fileSynced) << to << " took its name from a file never synced";
    EXPECT_TRUE(dirSynced) << to << ": its directory was not synced after the rename";
  }
  // The three kinds were written, or the test proved nothing.
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{".inf", ".json", ".pdf"}));
}

TEST(PowerCut, AnImportsStripsTakeOneSyncBeforeTheirRenamesAndOneAfter) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  importing::Scratch s;
  // Six strips' length: 500 per second, a 1 mV square wave.
  std::vector<int> v(6000);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = i / 250 % 2 ? 1000 : 0;
  s.Write("rec.hea", "rec 1 500 6000\nrec.dat 16 1000(0)/mV 16 0 0 0 0 II\n");
  s.Write("rec.dat", importing::Format16(v));
  fs::create_directory(s / "out");
  const std::string out = Canonical((s / "out").string());
  const auto calls = Traced(scenario::Quote(VELMOR_IMPORT) + " " + scenario::Quote((s / "rec").string()) +
                                " --all --out " + scenario::Quote(out) + " >/dev/null 2>&1 </dev/null",
                            s / "trace.log");
  ASSERT_EQ(s.Files("out").size(), 6u);

  std::vector<std::size_t> syncs, strips;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (IsSync(calls[i])) syncs.push_back(i);
    if (IsNaming(calls[i]) && calls[i].ok && calls[i].args.find(".CAR\"") != std::string::npos) strips.push_back(i);
  }
  ASSERT_EQ(strips.size(), 6u);
  ASSERT_EQ(syncs.size(), 2u) << "one sync for all the strips and one for the folder, none a strip";
  EXPECT_EQ(calls[syncs[0]].name, "syncfs");
  EXPECT_LT(syncs[0], strips.front());
  EXPECT_EQ(calls[syncs[1]].name, "fsync");
  EXPECT_EQ(Paths(calls[syncs[1]]), std::vector<std::string>{out});
  EXPECT_GT(syncs[1], strips.back());
}
