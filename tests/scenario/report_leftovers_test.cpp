// The temporary files that runs killed while writing a report leave in the
// program's own directory: left alone while another run lives there, removed
// by the next run once the one that left them is gone, nothing else touched.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "scenario/headless_run.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {
// A run at its main menu that lives until it is killed.
struct LiveRun {
  pid_t pid = -1;
  explicit LiveRun(const fs::path& home) {
    const std::string exe = VELMOR_HEADLESS, snaps = scenario::TempDir("live").string(), dir = home.string();
    std::vector<std::string> args = {exe, "--home", dir, "--cwd", dir, "--snap-dir", snaps, "--realtime",
                                     "--keys", "{wait 120000}{Esc}"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
  }
  void Kill() {
    if (pid < 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~LiveRun() { Kill(); }
};

// Whether some run holds its lock on dir, waited for up to a minute: the
// test cannot then take the lock alone.
bool HeldByARun(const fs::path& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool held = false;
  while (!held && std::chrono::steady_clock::now() < deadline) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      held = true;
    } else {
      flock(fd, LOCK_UN);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  close(fd);
  return held;
}

void Put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

int Quit(const fs::path& home) {
  return scenario::RunHeadless({"--home", home.string(), "--cwd", home.string(), "--keys", "{Esc}"}, "quit").exitCode;
}
}  // namespace

TEST(ReportLeftovers, RemovedOnlyOnceNoOtherRunLivesAndNothingElse) {
  const fs::path home = scenario::TempDir("leftovers");
  // Names that only look like a leftover, a link and a directory of such a
  // name: never removed.
  const std::vector<std::string> others = {"velmr001.tmp", "VELMR1234.TMP", "VELMR00.TMP", "NOTES.TMP", "VELMR000.INF"};
  for (const auto& n : others) Put(home / n, "the user's");
  ASSERT_EQ(symlink("NOTES.TMP", (home / "VELMR002.TMP").c_str()), 0);
  fs::create_directory(home / "VELMP003.TMP");

  LiveRun live(home);
  ASSERT_GT(live.pid, 0);
  ASSERT_TRUE(HeldByARun(home)) << "a live run holds its directory's lock";
  // What a run writing its report and PDF has made so far.
  Put(home / "VELMR000.TMP", "half a rep");
  Put(home / "VELMP000.TMP", "%PDF-1.5 half");
  ASSERT_EQ(Quit(home), 0);
  EXPECT_TRUE(fs::exists(home / "VELMR000.TMP")) << "another run lives: its file may be being written";
  EXPECT_TRUE(fs::exists(home / "VELMP000.TMP"));

  live.Kill();  // killed while writing: its lock goes with it
  ASSERT_EQ(Quit(home), 0);
  EXPECT_FALSE(fs::exists(home / "VELMR000.TMP"));
  EXPECT_FALSE(fs::exists(home / "VELMP000.TMP"));
  for (const auto& n : others) EXPECT_EQ(scenario::ReadFile(home / n), "the user's") << n;
  EXPECT_TRUE(fs::is_symlink(home / "VELMR002.TMP"));
  EXPECT_TRUE(fs::is_directory(home / "VELMP003.TMP"));
}
