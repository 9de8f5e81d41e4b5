// The file chooser as a user meets it: main menu item 2 over fixture drives
// mounted with --drive, --home and --cwd.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "headless_run.h"

namespace {
struct Tree {
  std::filesystem::path root = scenario::TempDir("chooser-tree");
  Tree() {
    std::filesystem::create_directories(root / "home");
    std::filesystem::create_directories(root / "ddrive");
    std::filesystem::create_directories(root / "data/Long Directory Name");
    std::ofstream(root / "home/velmor") << "x";
    std::ofstream(root / "data/norm75.car") << "x";
    std::ofstream(root / "data/locked.car") << "x";
    chmod((root / "data/locked.car").c_str(), 0444);
    std::ofstream(root / "data/notes.txt") << "x";
  }
  ~Tree() { std::filesystem::remove_all(root); }
  std::vector<std::string> Args(const std::string& keys) const {
    return {"--drive", "C=" + root.string(), "--drive", "D=" + (root / "ddrive").string(), "--home",
            (root / "home").string(), "--cwd", (root / "data").string(), "--clock", "1998-03-05 09:58:00",
            "--keys", keys};
  }
};
}  // namespace

TEST(ChooserScenario, ShowsTheWindowAndEscGoesBackToTheMenu) {
  Tree t;
  auto r = scenario::RunHeadless(t.Args("{Down}{Enter}{snap chooser}{Esc}{snap menu}{Esc}"), "chooser");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(r.Has("chooser"));
  std::string frame = "░░░░╔";
  for (int i = 0; i < 68; ++i) frame += "═";
  EXPECT_TRUE(r.Row("chooser", 4).starts_with(frame + "╗░")) << r.Row("chooser", 4);
  // Drives, then directories, then the matching files of the first current directory.
  EXPECT_TRUE(r.Row("chooser", 5).starts_with(
      "░░░░║ [C:..]       [D:..]       <..>         <LONGDI~1>   LOCKED.CAR     ║░"))
      << r.Row("chooser", 5);
  EXPECT_TRUE(r.Row("chooser", 6).starts_with("░░░░║ NORM75.CAR     ")) << r.Row("chooser", 6);
  EXPECT_EQ(r.Attr("chooser", 6, 4), 0x39);
  EXPECT_EQ(r.Attr("chooser", 18, 4), 0x39);
  EXPECT_EQ(r.Attr("chooser", 19, 4), 0x1F);
  EXPECT_EQ(r.Attr("chooser", 4, 3), 0x1F);
  // Esc: back to the main screen with its menu.
  EXPECT_NE(r.Row("menu", 12).find("Регистрация ЭКГ"), std::string::npos) << r.Row("menu", 12);
}

TEST(ChooserScenario, RefusedFileGoesBackToTheMenuAndTheNextChooserStartsAtHome) {
  Tree t;
  // LOCKED.CAR is read-only: the trial open refuses it without a word.
  auto r = scenario::RunHeadless(
      t.Args("{Down}{Enter}{Right}{Right}{Right}{Right}{Enter}{snap menu}{Down}{Enter}{snap again}{Esc}{Esc}"),
      "refused");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.Row("menu", 12).find("Регистрация ЭКГ"), std::string::npos) << r.Row("menu", 12);
  // The chooser now opens in the program's own directory, which holds no ".car".
  EXPECT_TRUE(r.Row("again", 5).starts_with("░░░░║ [C:..]       [D:..]       <..>          ")) << r.Row("again", 5);
  EXPECT_TRUE(r.Row("again", 6).starts_with("░░░░║" + std::string(68, ' ') + "║")) << r.Row("again", 6);
}
