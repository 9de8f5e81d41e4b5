// The headless runner with unusual input: what a script can rely on when a
// key script, an option or the snapshot directory is not what it should be.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scenario/headless_run.h"

using scenario::RunHeadless;

namespace {

namespace fs = std::filesystem;

// A drive whose only file is a sample cardiogram; home and first directory.
fs::path SampleDrive(const std::string& tag) {
  fs::path dir = scenario::TempDir(tag);
  fs::copy_file(fs::path(VELMOR_SOURCE_DIR) / "samples/NORM75.CAR", dir / "NORM75.CAR");
  return dir;
}

std::vector<std::string> OnDrive(const fs::path& drive, std::vector<std::string> more) {
  std::vector<std::string> args = {"--drive", "C=" + drive.string(), "--home", drive.string(), "--cwd",
                                   drive.string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

void ExpectRefused(const scenario::Run& r, const std::string& what) {
  EXPECT_EQ(r.exitCode, 2) << what << ": " << r.err;
  EXPECT_EQ(r.out, "") << what;
  EXPECT_EQ(r.err.rfind("velmor-headless: ", 0), 0u) << what << ": " << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
  EXPECT_LT(r.err.size(), 300u) << what;
  EXPECT_FALSE(r.Has("final")) << what;
}

fs::path KeyFile(const std::string& bytes) {
  fs::path dir = scenario::TempDir("keyfile");
  std::ofstream(dir / "keys", std::ios::binary) << bytes;
  return dir / "keys";
}

TEST(HeadlessInput, ScriptRunningOutDuringTheReplayEndsWith250AndFinal) {
  auto drive = SampleDrive("replay-out");
  // Item 3, the drive entry, the file: the replay runs on with no key left.
  auto r = RunHeadless(OnDrive(drive, {"--clock", "1998-03-05 09:58:00", "--keys",
                                       "{Down}{Down}{Enter}{Right}{Enter}{wait 500}{snap early}"}));
  EXPECT_EQ(r.exitCode, 250) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  ASSERT_TRUE(r.Has("early"));
  ASSERT_TRUE(r.Has("final"));
  EXPECT_NE(r.Json("final").find("\"mode\": \"graphics\""), std::string::npos);
  // It ended at the first look at the keyboard after the snapshot: the end
  // of the first pass, 296 steps of 10 ms.
  EXPECT_NE(r.Json("final").find("\"clock\": \"09:58:02\""), std::string::npos) << r.Json("final");
}

TEST(HeadlessInput, NewlinesInsideATokenOfAKeyFileAreSkipped) {
  auto r = RunHeadless({"--clock", "1998-03-05 09:58:00", "--keys-file",
                        KeyFile("{Do\nwn}{wait 1\r\n00}{snap\n m}{Es\nc}").string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(r.Has("m"));
  EXPECT_EQ(r.Attr("m", 27, 12), 0x2F);  // the bar on item 2
  EXPECT_NE(r.Json("m").find("09:58:00"), std::string::npos);
}

TEST(HeadlessInput, BadScriptsAreRefusedInOneShortLine) {
  const std::vector<std::string> scripts = {
      "{snap a\nb}",          "{snap a\tb}", "{snap \x01}", "{snap x\x7F}",
      "{wait 86400001}",      "{Bo\x01gus\xFF}",
      std::string(8, ' ') + [] {
        std::string s;
        for (int i = 0; i < 8; ++i) s += "{wait 86400000}";
        return s;
      }(),
  };
  for (const auto& s : scripts) ExpectRefused(RunHeadless({"--keys", s}), s);
  // Control and invalid bytes are shown escaped.
  auto r = RunHeadless({"--keys", "{Bo\x01gus\xFF}"});
  EXPECT_NE(r.err.find("\\x01"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\\xFF"), std::string::npos) << r.err;
  // A token of nearly a megabyte is quoted in a few characters.
  ExpectRefused(RunHeadless({"--keys-file", KeyFile("{" + std::string(1000000, 'x') + "}").string()}), "long token");
  ExpectRefused(RunHeadless({"--keys-file", KeyFile("{" + std::string(1000000, 'x')).string()}), "long unclosed");
}

TEST(HeadlessInput, KeyFileMustBeARegularFileOfBoundedSize) {
  fs::path dir = scenario::TempDir("keyfiles");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::ofstream(dir / "big", std::ios::binary) << std::string((1 << 20) + 1, 'x');
  for (const std::string& file : {std::string("/dev/zero"), (dir / "fifo").string(), dir.string(),
                                  (dir / "big").string(), (dir / "missing").string()})
    ExpectRefused(RunHeadless({"--keys-file", file}), file);
}

TEST(HeadlessInput, BadOptionsAreRefusedBeforeAnythingRuns) {
  auto drive = SampleDrive("options");
  fs::path outside = scenario::TempDir("outside");
  const std::vector<std::vector<std::string>> cases = {
      {"--drive", "C=" + drive.string(), "--home", outside.string()},
      {"--drive", "C=" + drive.string(), "--cwd", outside.string()},
      {"--cpu", "Pentium\xE2\x84\xA2"},  // the trade mark sign
      {"--cpu", "80486\xFF"},
      {"--clock", "1998-03-05 09:58:+1"},
      {"--clock", "1998-03-05 09: 8:00"},
      {"--clock", "+998-03-05 09:58:00"},
      {"--keys", "{snap " + std::string(250, 'n') + "}"},
  };
  for (const auto& args : cases) ExpectRefused(RunHeadless(args), args.back());
  // The snapshot directory is tried before the run, not at its end.
  std::string cmd = scenario::Quote(VELMOR_HEADLESS) + " --snap-dir /proc --keys '{Esc}' >/dev/null 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2);
}

TEST(HeadlessInput, SnapshotsNeverWriteThroughPlantedLinks) {
  fs::path outside = scenario::TempDir("victim");
  std::ofstream(outside / "victim") << "keep";
  fs::path snaps = scenario::TempDir("planted");
  for (const char* name : {"m.txt", "m.png", "m.png.tmp", "final.png.tmp", "final.json"})
    fs::create_symlink(outside / "victim", snaps / name);
  std::string cmd = scenario::Quote(VELMOR_HEADLESS) + " --snap-dir " + scenario::Quote(snaps.string()) +
                    " --keys '{snap m}{Esc}' >/dev/null 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
  EXPECT_EQ(scenario::ReadFile(outside / "victim"), "keep");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(snaps / "m.png")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(snaps / "final.json")));
}

TEST(HelpAndVersion, EveryProgramAnswers) {
  const fs::path headless = VELMOR_HEADLESS;
  std::vector<fs::path> programs = {headless};
  if (fs::exists(headless.parent_path() / "velmor")) programs.push_back(headless.parent_path() / "velmor");
  for (const auto& program : programs) {
    const std::string name = program.filename().string();
    fs::path out = scenario::TempDir("help") / "out";
    // With no display at all: help needs none.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + scenario::Quote(program.string());
    ASSERT_EQ(std::system((cmd + " --help >" + scenario::Quote(out.string())).c_str()), 0) << name;
    const std::string help = scenario::ReadFile(out);
    EXPECT_EQ(help.rfind("Usage: " + name + " ", 0), 0u) << help;
    for (const char* option : {"--drive", "--home", "--cwd", "--printer", "--help", "--version", "README"})
      EXPECT_NE(help.find(option), std::string::npos) << name << " " << option;
    ASSERT_EQ(std::system((cmd + " --version >" + scenario::Quote(out.string())).c_str()), 0) << name;
    EXPECT_EQ(scenario::ReadFile(out), name + " (Velmor) 1.7\n");
  }
}

}  // namespace

namespace {

TEST(NoDisplay, TheMessageNamesTheDisplayTried) {
  const fs::path velmor = fs::path(VELMOR_HEADLESS).parent_path() / "velmor";
  if (!fs::exists(velmor)) GTEST_SKIP() << "velmor is not built";
  fs::path out = scenario::TempDir("nodisplay") / "err";
  std::string cmd = "env -u WAYLAND_DISPLAY DISPLAY=:7391 SDL_VIDEODRIVER=x11 " + scenario::Quote(velmor.string()) +
                    " 2>" + scenario::Quote(out.string());
  EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 1);
  const std::string err = scenario::ReadFile(out);
  EXPECT_NE(err.find("\":7391\""), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
