// What velmor-import is given that is no record file: a FIFO, a device or
// a directory, as the record or as its signal file, refused at once with
// one line that names it; and a record's own texts printed with their
// control characters escaped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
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

namespace {
// Overwrites part of a file's bytes in place.
void Patch(const std::filesystem::path& path, std::size_t at, const std::string& bytes) {
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>(at));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

TEST(ImportInput, EdfTaggedPlusWithoutAnnotationsAndFullPrecisionDurations) {
  // EDF+ from EDFlib: lead II at 500 per second, a 1 mV step at 1 s.
  Scratch s;
  ASSERT_TRUE(importing::WriteEdf(s / "source.edf", 500, 6, "ECG II", "uV", 5000,
                                  [](double t) { return t >= 1 ? 1000.0 : 0.0; }));
  // save2gdf writes it as EDF tagged "EDF+C" with no annotation signal,
  // which EDFlib refuses as malformed.
  const std::string convert = "save2gdf -f=EDF " + scenario::Quote((s / "source.edf").string()) + " " +
                              scenario::Quote((s / "tagged.edf").string()) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0);
  ASSERT_EQ(scenario::ReadFile(s / "tagged.edf").substr(192, 5), "EDF+C");
  // Untagged, the same file is plain EDF, read by EDFlib; and its duration
  // written as 10e-1 (one second), which EDFlib reads as 10.
  std::filesystem::copy_file(s / "tagged.edf", s / "plain.edf");
  Patch(s / "plain.edf", 192, "     ");
  std::filesystem::copy_file(s / "plain.edf", s / "exponent.edf");
  Patch(s / "exponent.edf", 244, "10e-1   ");

  std::map<std::string, std::vector<importing::Car>> strips;
  for (const char* name : {"source", "tagged", "plain", "exponent"}) {
    std::filesystem::create_directory(s / name);
    auto r = RunImport(s, {(s / (std::string(name) + ".edf")).string(), "--all", "--scale", "60", "--out",
                           (s / name).string()});
    ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
    const bool warned = r.err.find("warning: " + (s / "tagged.edf").string() +
                                   ": tagged EDF+C but holds no annotation signal; read as plain EDF\n") !=
                        std::string::npos;
    EXPECT_EQ(warned, name == std::string("tagged")) << name << ": " << r.err;
    for (const auto& n : r.Names()) strips[name].push_back(importing::ReadCar(s / name / n));
  }
  ASSERT_EQ(strips["source"].size(), 3u);
  for (const char* name : {"tagged", "plain", "exponent"}) {
    ASSERT_EQ(strips[name].size(), 3u) << name;
    // Read by EDFlib or here, the same samples give the same strips.
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(strips[name][k].samples, strips["tagged"][k].samples) << name;
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t i = 0; i < 297; ++i)
        EXPECT_NEAR(strips[name][k].samples[i], strips["source"][k].samples[i], 1) << name << " strip " << k << " " << i;
  }
}
