// ImportStrips, the importer's run without its command line: what it writes,
// what it says, and that a refused run writes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "import/import_strips.h"
#include "scenario/import_run.h"

namespace {
// Two seconds of a 1 mV, 1.5 Hz wave at 500 samples per second.
std::string Column() {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += std::to_string(std::sin(i * 2 * M_PI * 1.5 / 500)) + "\n";
  return text;
}
}  // namespace

TEST(ImportStrips, WritesTheStripsItNamesAndRefusesWithOneLineWritingNothing) {
  importing::Scratch scratch;
  scratch.Write("wave.txt", Column());
  std::filesystem::create_directory(scratch / "out");
  const volatile std::sig_atomic_t interrupted = 0;

  struct Case {
    double start;
    int code;
    std::string out, err;
  } cases[] = {
      {0, kImportDone, "WAVE_001.CAR\n", "velmor-import: scale 60 px/mV chosen for the record"},
      {1.0, kImportBadInput, "", "velmor-import: --start 00:00:01.000 leaves less than one strip (1.716 s)"},
  };
  for (const Case& c : cases) {
    ImportRequest request;
    request.input = (scratch / "wave.txt").string();
    request.out = (scratch / "out").string();
    request.rate = 500;
    request.start = c.start;
    request.force = true;
    std::ostringstream out, err;
    bool writing = false;
    ImportRun run{out, err, false, interrupted, [&writing] { writing = true; }};
    EXPECT_EQ(ImportStrips(request, run), c.code) << err.str();
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str().substr(0, c.err.size()), c.err);
    EXPECT_EQ(writing, c.code == kImportDone);
  }
  // Only the good run's strip stands, and it is the program's own for the
  // same command line, which says the same.
  EXPECT_EQ(scratch.Files("out"), std::vector<std::string>{"WAVE_001.CAR"});
  std::filesystem::create_directory(scratch / "program");
  const auto program = importing::RunImport(
      scratch, {(scratch / "wave.txt").string(), "--rate", "500", "--force", "--out", (scratch / "program").string()});
  EXPECT_EQ(program.exitCode, 0) << program.err;
  EXPECT_EQ(program.out, "WAVE_001.CAR\n");
  EXPECT_EQ(scenario::ReadFile(scratch / "program/WAVE_001.CAR"), scenario::ReadFile(scratch / "out/WAVE_001.CAR"));
}
