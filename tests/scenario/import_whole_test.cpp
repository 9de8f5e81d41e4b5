// velmor-import writes a run's strips whole or not at all: hostile
// calibrations refused before anything is written, and faults injected at
// every step of a run (the disk full, a signal, the run killed outright)
// leaving the old files as they were, or only whole strips.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scenario/import_run.h"

using importing::ReadCar;
using importing::RunImport;
using importing::Scratch;

namespace {
// A WFDB record of four strips' length: 500 per second, a 1 mV square wave.
void WriteRecord(const Scratch& s) {
  std::vector<int> v(4000);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = i / 250 % 2 ? 1000 : 0;
  s.Write("rec.hea", "rec 1 500 4000\nrec.dat 16 1000(0)/mV 16 0 0 0 0 II\n");
  s.Write("rec.dat", importing::Format16(v));
}

// Every entry of a directory, hidden ones included, with its bytes ("<dir>"
// for a directory).
std::map<std::string, std::string> Contents(const std::filesystem::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    out[e.path().filename().string()] = e.is_directory() ? "<dir>" : scenario::ReadFile(e.path());
  return out;
}

// The run with a fault injected at one of its steps.
importing::ImportRun RunWithFault(const Scratch& s, const std::vector<std::string>& args, const std::string& fault) {
  setenv("VELMOR_IMPORT_FAULT", fault.c_str(), 1);
  auto r = RunImport(s, args);
  unsetenv("VELMOR_IMPORT_FAULT");
  return r;
}

bool IsWholeStrip(const std::string& bytes) { return bytes.size() == 1405; }
}  // namespace

TEST(ImportWhole, HostileCalibrationsAreBadInputAndWriteNothing) {
  Scratch s;
  std::filesystem::create_directory(s / "out");
  const std::string data = importing::Format16(std::vector<int>(2000, 7));
  for (std::string gain : {"1e-300", "1e-320"}) {
    std::string name = "g" + gain.substr(3);
    s.Write(name + ".hea", name + " 1 500 2000\n" + name + ".dat 16 " + gain + "(0)/mV 16 0 0 0 0 II\n");
    s.Write(name + ".dat", data);
  }
  // A physical range of 10^8 V on a lead: EDF's 8 characters cannot say
  // more, and no trace can show it.
  ASSERT_TRUE(importing::WriteEdf(s / "range.edf", 500, 4, "ECG II", "V", 99999999, [](double) { return 1.0; }));
  s.Write("slow.hea", "slow 1 0.01 2000\nslow.dat 16 1000 16 0 0 0 0 II\n");
  s.Write("slow.dat", data);
  // Rates no ECG has: refused by every reader's one check, --list too.
  s.Write("tiny.hea", "tiny 1 1e-300 2000\ntiny.dat 16 1000 16 0 0 0 0 II\n");
  s.Write("tiny.dat", data);
  s.Write("fast.hea", "fast 1 200000 2000\nfast.dat 16 1000 16 0 0 0 0 II\n");
  s.Write("fast.dat", data);
  s.Write("column.txt", "1\n2\n3\n");
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"g300"}, "calibration"},
      {{"g300", "--scale", "60"}, "calibration"},
      {{"g320", "--scale", "60"}, "calibration"},
      {{"range.edf"}, "physical range"},
      {{"slow", "--scale", "60"}, "a sampling rate of 0.01/s, outside"},
      {{"tiny", "--list"}, "a sampling rate of 1e-300/s, outside"},
      {{"tiny", "--start", "1"}, "a sampling rate of 1e-300/s, outside"},
      {{"fast", "--list"}, "a sampling rate of 200000/s, outside"},
      {{"column.txt", "--rate", "1e-300"}, "--rate wants samples per second from 1 to 100000"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args[0] = (s / args[0]).string();
    importing::ExpectBadInput(s, args, c.says);
  }
}

TEST(ImportWhole, AFailedRunLeavesEveryOldFileAsItWas) {
  Scratch s;
  WriteRecord(s);
  std::filesystem::create_directory(s / "out");
  s.Write("out/REC_001.CAR", "old one");
  s.Write("out/rec_002.car", "old two, in lower case");
  s.Write("out/NOTES.TXT", "not a strip");
  const auto before = Contents(s / "out");
  const std::vector<std::string> force = {(s / "rec").string(), "--count", "3", "--force", "--out", (s / "out").string()};
  const std::vector<std::string> add = {(s / "rec").string(), "--count", "3", "--out", (s / "out").string()};
  // Three strips written, then three moved into place: a fault at any of
  // the six steps, replacing or not.
  for (const auto* args : {&force, &add}) {
    for (int step = 1; step <= 6; ++step) {
      for (const char* kind : {"full", "term"}) {
        const std::string fault = std::to_string(step) + ":" + kind;
        auto r = RunWithFault(s, *args, fault);
        const std::string what = fault + (args == &force ? " --force" : "");
        if (kind[0] == 'f') {
          EXPECT_EQ(r.exitCode, 1) << what;
          EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << what << ": " << r.err;
          EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
        } else {
          EXPECT_EQ(r.exitCode, 128 + SIGTERM) << what << ": " << r.err;
        }
        EXPECT_TRUE(r.out.empty()) << what;
        EXPECT_EQ(Contents(s / "out"), before) << what;
      }
    }
  }
  // A directory where a strip would go is found before anything is written.
  std::filesystem::create_directory(s / "out/REC_003.CAR");
  auto r = RunImport(s, force);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("REC_003.CAR is a directory"), std::string::npos) << r.err;
  std::filesystem::remove(s / "out/REC_003.CAR");
  EXPECT_EQ(Contents(s / "out"), before);

  // With no fault the old strips are replaced, the lower-case twin by its
  // upper-case name.
  r = RunImport(s, force);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(s.Files("out"), (std::vector<std::string>{"NOTES.TXT", "REC_001.CAR", "REC_002.CAR", "REC_003.CAR"}));
  for (const char* name : {"REC_001.CAR", "REC_002.CAR", "REC_003.CAR"})
    EXPECT_TRUE(IsWholeStrip(scenario::ReadFile(s / "out" / name))) << name;
}

// A run that may hold few files open writes the rest of its strips under
// their names in its hidden directory and renames them: with room for none
// (every strip so) and for two of the three, a fault at any step leaves the
// old files as they were, and a whole run replaces them with the very bytes
// of a run with room for all.
TEST(ImportWhole, StripsBeyondTheRoomForOpenFilesAreNamedInTheRunsDirectory) {
  Scratch s;
  WriteRecord(s);
  for (const char* dir : {"out", "all"}) std::filesystem::create_directory(s / dir);
  auto r = RunImport(s, {(s / "rec").string(), "--count", "3", "--out", (s / "all").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  s.Write("out/REC_001.CAR", "old one");
  s.Write("out/rec_002.car", "old two");
  const auto before = Contents(s / "out");
  // The run keeps 256 open files for itself; past those, one file a strip.
  for (int files : {200, 258}) {
    auto limited = [&](const std::string& fault) {
      const std::string cmd = "ulimit -n " + std::to_string(files) + " && VELMOR_IMPORT_FAULT=" + fault + " exec " +
                              scenario::Quote(VELMOR_IMPORT) + " " + scenario::Quote((s / "rec").string()) +
                              " --count 3 --force --out " + scenario::Quote((s / "out").string()) +
                              " >/dev/null 2>&1 </dev/null";
      const int status = std::system(("sh -c " + scenario::Quote(cmd)).c_str());
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    for (int step = 1; step <= 6; ++step) {
      EXPECT_EQ(limited(std::to_string(step) + ":full"), 1) << files << " " << step;
      EXPECT_EQ(Contents(s / "out"), before) << files << " " << step;
    }
    ASSERT_EQ(limited("none"), 0) << files;
    EXPECT_EQ(Contents(s / "out"), Contents(s / "all")) << files;
    for (const auto& [name, bytes] : before) s.Write("out/" + name, bytes);
    for (const char* name : {"REC_002.CAR", "REC_003.CAR"}) std::filesystem::remove(s / "out" / name);
  }
}

TEST(ImportWhole, AKilledRunLeavesOnlyWholeStripsAndTheNextRunTidiesUp) {
  Scratch s;
  WriteRecord(s);
  std::filesystem::create_directory(s / "out");
  const std::vector<std::string> force = {(s / "rec").string(), "--count", "3", "--force", "--out", (s / "out").string()};
  for (int step = 1; step <= 6; ++step) {
    std::filesystem::remove_all(s / "out");
    std::filesystem::create_directory(s / "out");
    s.Write("out/REC_001.CAR", "old one");
    s.Write("out/rec_002.car", "old two");
    auto r = RunWithFault(s, force, std::to_string(step) + ":kill");
    EXPECT_EQ(r.exitCode, 128 + SIGKILL) << step;
    // Each name holds its old file or a whole new strip: the strips moved
    // before the kill (one a step after the three written).
    int whole = 0;
    for (const auto& [name, bytes] : Contents(s / "out")) {
      if (name[0] == '.') continue;
      if (IsWholeStrip(bytes)) {
        ++whole;
        continue;
      }
      EXPECT_TRUE(bytes == "old one" || bytes == "old two") << step << " " << name;
    }
    EXPECT_EQ(whole, std::max(0, step - 4)) << step;
    // The next run removes what the killed one left, and its strips stand.
    r = RunImport(s, force);
    ASSERT_EQ(r.exitCode, 0) << step << ": " << r.err;
    EXPECT_EQ(s.Files("out"), (std::vector<std::string>{"REC_001.CAR", "REC_002.CAR", "REC_003.CAR"})) << step;
  }
}

TEST(ImportWhole, RunsStartedTogetherIntoOneFolderAllSucceed) {
  Scratch s;
  WriteRecord(s);
  std::filesystem::create_directory(s / "out");
  // Each run sweeps the folder as it begins, while the others make their
  // hidden directories: eight at a time, again and again, and a run that
  // fails says why on the line it leaves.
  const std::string run = scenario::Quote(VELMOR_IMPORT) + " " + scenario::Quote((s / "rec").string()) +
                          " --count 3 --force --out " + scenario::Quote((s / "out").string()) +
                          " >/dev/null 2>&1 </dev/null || echo failed";
  std::string together;
  for (int k = 0; k < 8; ++k) together += "(" + run + ") & ";
  const auto log = s / "failures";
  const std::string loop = "i=0; while [ $i -lt 150 ]; do " + together + "wait; i=$((i+1)); done >" +
                           scenario::Quote(log.string());
  ASSERT_EQ(std::system(("sh -c " + scenario::Quote(loop)).c_str()), 0);
  EXPECT_EQ(scenario::ReadFile(log), "");
  std::filesystem::remove(log);
  // Nothing of theirs is left behind, and the strips are whole.
  EXPECT_EQ(s.Files("out"), (std::vector<std::string>{"REC_001.CAR", "REC_002.CAR", "REC_003.CAR"}));
  for (const char* name : {"REC_001.CAR", "REC_002.CAR", "REC_003.CAR"})
    EXPECT_TRUE(IsWholeStrip(scenario::ReadFile(s / "out" / name))) << name;
}

TEST(ImportWhole, ADirectoryLeftInTheMakingGoesOnlyOnceItIsOld) {
  Scratch s;
  WriteRecord(s);
  std::filesystem::create_directory(s / "out");
  for (const char* name : {"out/.velmor-making-old123", "out/.velmor-making-new123"})
    std::filesystem::create_directory(s / name);
  const auto old = s / "out/.velmor-making-old123";
  std::filesystem::last_write_time(old, std::filesystem::last_write_time(old) - std::chrono::minutes(5));
  auto r = RunImport(s, {(s / "rec").string(), "--count", "1", "--out", (s / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_TRUE(std::filesystem::exists(s / "out/.velmor-making-new123"));
}
