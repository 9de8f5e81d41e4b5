// Main menu items 2 and 3 over a fixture cardiogram, driven through
// velmor-headless: the replay and its pacing, the patient form, and the
// interval screen it opens.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/cardiogram_writer.h"
#include "platform/cp866.h"
#include "scenario/headless_run.h"
#include "scenario/snapshot_png.h"

using scenario::RunHeadless;

namespace {

const std::string kClock = "1998-03-05 09:58:00";
// Into the chooser's list: the drive entry, then the only file.
const std::string kPickFile = "{Right}{Enter}";

// A drive holding one cardiogram: a flat trace at 100 with sample 50 at 0.
std::filesystem::path CardiogramDrive(const std::string& tag) {
  auto dir = scenario::TempDir(tag);
  SampleTrace trace;
  for (int i = 1; i <= 297; ++i) trace.s[i] = i == 297 ? 40 : i == 50 ? 0 : 100;
  std::ofstream(dir / "TEST.CAR", std::ios::binary)
      << CardiogramBytes(MakePatientHeader("05:03:1998", "10:15", "Петров П.П."_cp, "м"_cp, "54", "1234", "Сидоров"_cp),
                         trace);
  return dir;
}

std::vector<std::string> Args(const std::filesystem::path& drive, const std::string& keys) {
  return {"--drive", "C=" + drive.string(), "--home", drive.string(), "--cwd", drive.string(),
          "--clock", kClock, "--cpu", "80486DX", "--mhz", "33", "--keys", keys};
}

bool HasMode(const scenario::Run& r, const std::string& snap, const std::string& mode) {
  return r.Json(snap).find("\"mode\": \"" + mode + "\"") != std::string::npos;
}

TEST(ReplayScenario, KeyInMidPassEndsOnlyAfterThePass) {
  auto drive = CardiogramDrive("replay");
  // Snapshots one second in, and just before and after the first pass ends.
  auto r = RunHeadless(Args(drive, "{Down}{Down}{Enter}" + kPickFile +
                                       "{wait 1000}{snap mid}{wait 500}{Space}{wait 1450}{snap late}"
                                       "{wait 20}{snap menu}{Esc}"),
                       "replay-run");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(r.Has("mid"));
  EXPECT_TRUE(HasMode(r, "mid", "graphics"));
  scenario::Indexed mid = scenario::ReadPng(r.snaps / "mid.png");
  ASSERT_EQ(mid.width, 640);
  // About a third of the trace is drawn, at sample + 90; a zero at 230.
  EXPECT_EQ(mid.At(24, 190), 4);
  EXPECT_EQ(mid.At(122, 230), 4);
  EXPECT_EQ(mid.At(500, 190), 7);
  // The key came at 1.5 s; at 2.95 s the first pass is still being drawn.
  EXPECT_TRUE(HasMode(r, "late", "graphics"));
  scenario::Indexed late = scenario::ReadPng(r.snaps / "late.png");
  EXPECT_EQ(late.At(600, 190), 4);
  // After the pass: the main screen again.
  EXPECT_TRUE(HasMode(r, "menu", "text"));
  EXPECT_EQ(r.Row("menu", 25).find("С помощью"), 15u);
}

TEST(ReplayScenario, ExtendedKeyLeavesItsScanCodeForTheMainMenu) {
  auto drive = CardiogramDrive("replay-up");
  // Up ends the replay; its 72 moves the main menu's bar to item 5, so the
  // Enter that follows ends the program.
  auto r = RunHeadless(Args(drive, "{Down}{Down}{Enter}" + kPickFile + "{wait 100}{Up}{Enter}"),
                       "replay-up-run");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Нормальное завершение"), std::string::npos);
}

TEST(ReplayScenario, EscInTheChooserReturnsWithoutGraphics) {
  auto drive = CardiogramDrive("replay-esc");
  auto r = RunHeadless(Args(drive, "{Down}{Down}{Enter}{Esc}{snap back}{Esc}"), "replay-esc-run");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(r.Has("back"));
  EXPECT_TRUE(HasMode(r, "back", "text"));
}

TEST(AnalysisScenario, FormThenIntervalScreenThenBackToTheMenu) {
  auto drive = CardiogramDrive("analysis");
  auto r = RunHeadless(Args(drive, "{Down}{Enter}" + kPickFile +
                                       "12:30{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
                                       "{snap form}{Esc}{snap interval}{Esc}{snap menu}{Esc}"),
                       "analysis-run");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(r.Has("form"));
  EXPECT_NE(r.Row("form", 4).find("ВВОД  ДАННЫХ"), std::string::npos);
  const std::string row7 = r.Row("form", 7);
  EXPECT_NE(row7.find("Введите текущее время:"), std::string::npos);
  EXPECT_NE(row7.find("09:58"), std::string::npos);
  EXPECT_NE(r.Row("form", 8).find("Установленно: (10:15)"), std::string::npos);
  EXPECT_NE(r.Row("form", 12).find("Установленно: (Петров П.П.)"), std::string::npos);
  EXPECT_NE(r.Row("form", 5).find("Все верно ?"), std::string::npos);
  EXPECT_EQ(r.Attr("form", 29, 6), 0x1E);  // the time's value, yellow on blue

  // Esc in the confirm menu went on like "ДА": the interval screen.
  ASSERT_TRUE(r.Has("interval"));
  EXPECT_TRUE(HasMode(r, "interval", "graphics"));
  scenario::Indexed g = scenario::ReadPng(r.snaps / "interval.png");
  ASSERT_EQ(g.width, 640);
  ASSERT_EQ(g.height, 480);
  EXPECT_EQ(g.At(410, 10), 15);
  EXPECT_EQ(g.At(10, 155), 15);
  EXPECT_EQ(g.At(410, 155), 8);
  EXPECT_EQ(g.At(300, 250), 4);   // the trace at 150 + 100
  EXPECT_EQ(g.At(122, 290), 4);   // the zero sample at 150 + 140
  EXPECT_EQ(g.At(23, 250), 7);
  EXPECT_EQ(g.At(5, 5), 0);
  // Pixel values 0 and 1 both show the dark blue of palette entry 1.
  EXPECT_EQ(g.palette[0].red, 0);
  EXPECT_EQ(g.palette[0].green, 0);
  EXPECT_GT(g.palette[0].blue, 150);
  EXPECT_EQ(g.palette[0].blue, g.palette[1].blue);
  EXPECT_TRUE(HasMode(r, "menu", "text"));
}

}  // namespace
