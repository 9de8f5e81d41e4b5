// Whole analyses driven through velmor-headless: the interval and amplitude
// cursors, the results screen and the report file, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/cardiogram_writer.h"
#include "platform/cp866.h"
#include "platform/fonts.h"
#include "scenario/headless_run.h"
#include "scenario/snapshot_png.h"

using scenario::RunHeadless;

namespace {
constexpr int kRed = 4, kWhite = 15;

// A drive with one cardiogram, a flat trace at 100 whose sample 8 lies 30
// rows higher, at a scale of 60 pixels per millivolt (or the scale given).
std::filesystem::path Drive(const std::string& tag, std::int16_t scale = 60) {
  auto dir = scenario::TempDir(tag);
  SampleTrace trace;
  for (int i = 1; i <= 297; ++i) trace.s[i] = i == 297 ? scale : i == 8 ? 70 : 100;
  std::string bytes = CardiogramBytes(
      MakePatientHeader("05:03:1998", "10:15", "Петров П.П."_cp, "м"_cp, "54", "12/345", "Сидоров"_cp), trace);
  std::ofstream(dir / "TEST.CAR", std::ios::binary) << bytes;
  return dir;
}

std::vector<std::string> Args(const std::filesystem::path& drive, const std::string& keys) {
  return {"--drive", "C=" + drive.string(), "--home", drive.string(), "--cwd", drive.string(),
          "--clock", "1998-03-05 09:58:00", "--cpu", "80486DX", "--mhz", "33", "--keys", keys};
}

std::string Spaces(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "{Space}";
  return s;
}

// Main menu item 2, the only file, every stored field kept, "ДА".
const std::string kToIntervals = "{Down}{Enter}{Right}{Enter}"
                                 "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
// P-Q 2 pixels, QRS skipped, Q-T 40 pixels, R-R 276 pixels.
const std::string kIntervals = "{Space}N{Space}K" "P" "{Space}N" + Spaces(20) + "K" "{Space}N" + Spaces(138) + "K";
// P 30 rows up, Q and R absent, S with the Down arrow, T from an isoline at
// level 0 up to 100.
const std::string kAmplitudes = "{Space}N{Space}{Space}{Space}K" "PP{Down}" "n{Space}k";

bool PngText(const scenario::Indexed& g, int x, int y, std::string_view cp866Text, int colour) {
  for (std::size_t i = 0; i < cp866Text.size(); ++i) {
    const auto* glyph = kFont8x8[static_cast<unsigned char>(cp866Text[i])];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if ((glyph[row] & (0x80 >> col)) && g.At(x + static_cast<int>(i) * 8 + col, y + row) != colour) return false;
  }
  return true;
}

std::string ExpectedReport(const std::vector<std::string>& amplitudes) {
  std::string rule;
  for (int i = 0; i < 78; ++i) rule += "═";
  std::string text = rule + "\r\n"
                     "Номер истории болезни или амбулаторной карты - 12/345\r\n"
                     "Ф.И.О обследуемого - Петров П.П.\r\n"
                     "Дата        - 05:03:1998\r\n"
                     "Время       - 10:15\r\n"
                     "Пол         - м\r\n"
                     "Возраст     - 54\r\n"
                     "Ф.И.О врача - Сидоров\r\n"
                     "Характеристики по длительности:\r\n"
                     "P - Q     = 0.01\r\n"
                     "Q - R - S = 0.00\r\n"
                     "Q - T     = 0.12\r\n"
                     "R - R     = 0.80\r\n"
                     "Характеристики по Амплитуде:\r\n";
  const char* waves = "PQRST";
  for (int i = 0; i < 5; ++i) text += std::string("Зубец - ") + waves[i] + " = " + amplitudes[i] + "\r\n";
  return cp866::FromUtf8(text + rule + "\r\n");
}

TEST(AnalysisScenario, WholeAnalysisShowsTheValuesAndWritesTheReport) {
  auto drive = Drive("analysis");
  auto r = RunHeadless(Args(drive, kToIntervals + kIntervals + "{snap interval}{Space}" + kAmplitudes +
                                       "{snap amplitude}{Space}{snap results}{Enter}{Enter}{Esc}{snap menu}{Esc}"),
                       "analysis");
  EXPECT_EQ(r.exitCode, 0) << r.err;

  scenario::Indexed interval = scenario::ReadPng(r.snaps / "interval.png");
  const char* seconds[] = {"0.01 сек.", "0.00 сек.", "0.12 сек.", "0.80 сек."};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(PngText(interval, 551, 73 + 20 * i, cp866::FromUtf8(seconds[i]), kWhite)) << i;

  scenario::Indexed amplitude = scenario::ReadPng(r.snaps / "amplitude.png");
  const char* millivolts[] = {"0.50 mV.", "0.00 mV.", "0.00 mV.", "0.00 mV.", "-1.67 mV."};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(PngText(amplitude, 551, 73 + 20 * i, millivolts[i], kWhite)) << i;

  scenario::Indexed results = scenario::ReadPng(r.snaps / "results.png");
  EXPECT_TRUE(PngText(results, 150, 377, "0.12 сек"_cp, kRed));
  EXPECT_TRUE(PngText(results, 152, 417, " 75", kRed));
  EXPECT_TRUE(PngText(results, 460, 345, "0.50 mV", kRed));
  EXPECT_TRUE(PngText(results, 460, 417, "-1.67 mV", kRed));
  EXPECT_TRUE(PngText(results, 365, 257, "12/345", kRed));

  // The record number's "/" became "_": the report lies in the program's
  // own directory with its PDF beside it, and nothing else was left there.
  EXPECT_EQ(scenario::ReadFile(drive / "12_345.inf"), ExpectedReport({"0.50", "0.00", "0.00", "0.00", "-1.67"}));
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(drive)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"12_345.inf", "12_345.pdf", "TEST.CAR"}));
  EXPECT_NE(r.Json("menu").find("\"mode\": \"text\""), std::string::npos);
  std::filesystem::remove_all(drive);
  std::filesystem::remove_all(r.snaps);
}

TEST(AnalysisScenario, EscAfterAStartGoesBackToTheMenuWithNothingWritten) {
  auto drive = Drive("analysis-esc");
  auto r = RunHeadless(Args(drive, kToIntervals + "{Space}N{Esc}{snap menu}{Esc}"), "analysis-esc");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.Json("menu").find("\"mode\": \"text\""), std::string::npos);
  EXPECT_NE(r.Row("menu", 1).find("Velmor"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(drive / "12_345.inf"));
  std::filesystem::remove_all(drive);
  std::filesystem::remove_all(r.snaps);
}

TEST(AnalysisScenario, WithoutAScaleTheAmplitudesSayThereIsNoValue) {
  auto drive = Drive("analysis-scale0", 0);
  auto r = RunHeadless(Args(drive, kToIntervals + kIntervals + "{Space}" + kAmplitudes +
                                       "{snap amplitude}{Space}{snap results}{Enter}{Esc}{Esc}"),
                       "analysis-scale0");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  scenario::Indexed amplitude = scenario::ReadPng(r.snaps / "amplitude.png");
  EXPECT_TRUE(PngText(amplitude, 551, 73, "н/д"_cp, kWhite));
  scenario::Indexed results = scenario::ReadPng(r.snaps / "results.png");
  EXPECT_TRUE(PngText(results, 460, 345, "н/д"_cp, kRed));
  EXPECT_EQ(scenario::ReadFile(drive / "12_345.inf"), ExpectedReport({"н/д", "н/д", "н/д", "н/д", "н/д"}));
  std::filesystem::remove_all(drive);
  std::filesystem::remove_all(r.snaps);
}
}  // namespace

namespace {
// The demo's analysis of the sample NORM75.CAR, its keys from the script the
// demo and the benchmark use.
TEST(AnalysisScenario, TheSampleNormalRhythmMeasuresAsItWasMade) {
  auto dir = scenario::TempDir("analysis-sample");
  std::filesystem::copy_file(std::filesystem::path(VELMOR_SOURCE_DIR) / "samples/NORM75.CAR", dir / "NORM75.CAR");
  const std::string keysFile = (dir / "keys").string();
  ASSERT_EQ(std::system(("bash " + scenario::Quote(std::string(VELMOR_SOURCE_DIR) + "/scripts/analysis_keys.sh") +
                         " > " + scenario::Quote(keysFile))
                            .c_str()),
            0);
  auto r = RunHeadless({"--drive", "C=" + dir.string(), "--home", dir.string(), "--cwd", dir.string(), "--clock",
                        "1998-03-05 09:58:00", "--keys-file", keysFile},
                       "analysis-sample");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string report = scenario::ReadFile(dir / "1234_98.inf");
  for (const char* line : {"P - Q     = 0.15\r\n", "Q - R - S = 0.10\r\n", "Q - T     = 0.36\r\n", "R - R     = 0.80\r\n",
                           "Зубец - P = 0.15\r\n", "Зубец - Q = -0.10\r\n", "Зубец - R = 1.20\r\n",
                           "Зубец - S = -0.30\r\n", "Зубец - T = 0.30\r\n",
                           "Номер истории болезни или амбулаторной карты - 1234/98\r\n"})
    EXPECT_NE(report.find(cp866::FromUtf8(line)), std::string::npos) << line;
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(r.snaps);
}
}  // namespace

namespace {
// The key waits between the screens take one code: the Down arrow's 80 ("P")
// skips the first wave, and F10's 68 prints the results screen as soon as it
// is drawn.
TEST(AnalysisScenario, AnExtendedKeyBetweenScreensActsOnTheNextOne) {
  auto drive = Drive("analysis-between");
  auto r = RunHeadless(Args(drive, kToIntervals + kIntervals + "{Down}" + "PPP{Space}N{Space}{Space}{Space}K" +
                                       "{snap amplitude}{F10}{snap results}{Enter}{Esc}{Esc}"),
                       "analysis-between");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  scenario::Indexed amplitude = scenario::ReadPng(r.snaps / "amplitude.png");
  EXPECT_TRUE(PngText(amplitude, 551, 73, "0.00 mV.", kWhite));
  EXPECT_TRUE(PngText(amplitude, 551, 153, "0.50 mV.", kWhite));
  EXPECT_TRUE(std::filesystem::exists(drive / "printer-0001.png"));
  EXPECT_GT(std::filesystem::file_size(drive / "printer.prn"), 38000u);
  std::filesystem::remove_all(drive);
  std::filesystem::remove_all(r.snaps);
}
}  // namespace
