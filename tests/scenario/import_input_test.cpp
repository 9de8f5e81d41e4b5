// What velmor-import is given that is no record file: a FIFO, a device or
// a directory, as the record or as its signal file, refused at once with
// one line that names it; and a record's own texts printed with their
// control characters escaped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scenario/import_run.h"

using importing::RunImport;
using importing::Scratch;

TEST(ImportInput, AFifoADeviceOrADirectoryIsRefusedAndNamed) {
  Scratch s;
  std::filesystem::create_directory(s / "out");
  std::filesystem::create_directory(s / "folder");
  ASSERT_EQ(mkfifo((s / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((s / "piped.dat").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", s / "zero.dat");
  for (const char* name : {"piped", "zero"})
    s.Write(std::string(name) + ".hea", std::string(name) + " 1 500 1000\n" + name + ".dat 16 1000 16 0 0 0 0 II\n");
  // A binary file given as a text column has no line ends to read by.
  s.Write("noise.txt", std::string(1 << 20, '7'));
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"pipe"}, "pipe: a FIFO, not a record"},
      {{"pipe", "--rate", "500"}, "pipe: a FIFO, not a text column"},
      {{"folder"}, "folder: a directory, not a record"},
      {{"/dev/zero"}, "/dev/zero: a device, not a record"},
      {{"/dev/zero", "--rate", "500"}, "/dev/zero: a device, not a text column"},
      {{"piped"}, "piped.dat: a FIFO, not a signal file"},
      {{"zero"}, "zero.dat: a device, not a signal file"},
      {{"noise.txt", "--rate", "500"}, "line 1 is longer than 4096 characters"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    if (args[0][0] != '/') args[0] = (s / args[0]).string();
    importing::ExpectBadInput(s, args, c.says);
  }
}

TEST(ImportInput, ARecordsLabelsReachTheTerminalEscaped) {
  Scratch s;
  // A label that would clear the screen and retitle the terminal.
  const std::string label = "II\x1b[2J\x1b]0;owned\x07";
  s.Write("esc.hea", "esc 1 500 1000\nesc.dat 16 1000 16 0 0 0 0 " + label + "\n");
  s.Write("esc.dat", importing::Format16(std::vector<int>(1000, 0)));
  auto r = RunImport(s, {(s / "esc").string(), "--list"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "1\tII\\x1B[2J\\x1B]0;owned\\x07\t500/s\t1000 samples\tmV\tscale 60 px/mV\n");
  r = RunImport(s, {(s / "esc").string(), "--signal", "V1"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("(it has 1 II\\x1B[2J\\x1B]0;owned\\x07)"), std::string::npos) << r.err;
  for (const auto* text : {&r.out, &r.err}) EXPECT_EQ(text->find('\x1b'), std::string::npos) << *text;
}
