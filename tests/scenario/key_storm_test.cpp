// A small seeded key storm through velmor-headless, and the scripts of every
// storm that once failed, replayed: no crash, hang, sanitizer report or
// exit code the workstation does not give.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenario/headless_run.h"

namespace {
int Storm(const std::string& args) {
  const std::string cmd = scenario::Quote(VELMOR_KEY_STORM) + " --headless " + scenario::Quote(VELMOR_HEADLESS) + " " + args;
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(KeyStorm, SeededRunsEndAsTheWorkstationDefines) { EXPECT_EQ(Storm("--runs 60 --seed 9"), 0); }

TEST(KeyStorm, KeptRegressionScriptsStillPass) {
  std::string files;
  for (const auto& e : std::filesystem::directory_iterator(std::string(VELMOR_SOURCE_DIR) + "/tests/storm/regressions"))
    if (e.path().extension() == ".keys") files += " " + scenario::Quote(e.path().string());
  if (files.empty()) GTEST_SKIP() << "no regression scripts kept";
  EXPECT_EQ(Storm("--replay" + files), 0);
}
