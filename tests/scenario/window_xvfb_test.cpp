// The window front-end under a virtual X server: tests/window/window_test.sh
// sends keys to the real window and compares its picture with the headless
// one. Skipped where the X tools are not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kSkipped = 77;

TEST(WindowUnderXvfb, ShowsWhatHeadlessShowsAndClosesWith255) {
  const std::filesystem::path headless = VELMOR_HEADLESS;
  const std::filesystem::path velmor = headless.parent_path() / "velmor";
  if (!std::filesystem::exists(velmor)) GTEST_SKIP() << "velmor is not built";
  if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  const std::string command = std::string("sh '") + VELMOR_SOURCE_DIR + "/tests/window/window_test.sh' '" +
                              velmor.string() + "' '" + headless.string() + "' '" +
                              (headless.parent_path() / "scale_picture").string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << command;
  if (WEXITSTATUS(status) == kSkipped) GTEST_SKIP() << "a tool the test needs is missing";
  EXPECT_EQ(WEXITSTATUS(status), 0) << command;
}

}  // namespace
