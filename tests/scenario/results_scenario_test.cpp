// velmor-headless --results: whole analyses of imported strips, driven by
// key scripts, and the JSON document they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "scenario/headless_run.h"
#include "scenario/import_run.h"

using importing::Car;
using importing::ReadCar;
using importing::RunImport;
using importing::Scratch;
using nlohmann::json;

namespace {
const std::filesystem::path kRecord100 = VELMOR_RECORD_100;

std::string Spaces(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "{Space}";
  return s;
}

// Main menu item 2, the only file, every stored field kept, "ДА".
const std::string kToIntervals = "{Down}{Enter}{Right}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";

// One measurement with marks on samples a and b: the cursor's first step
// stands on sample 5.
std::string Measure(int a, int b) { return Spaces(a - 4) + "N" + Spaces(b - a) + "K"; }

std::vector<std::string> Args(const std::filesystem::path& drive, const std::filesystem::path& results,
                              const std::string& keys) {
  return {"--drive", "C=" + drive.string(), "--home",  drive.string(),   "--cwd",
          drive.string(), "--clock", "1998-03-05 09:58:00", "--results", results.string(),
          "--keys", keys};
}

json ReadJson(const std::filesystem::path& p) { return json::parse(scenario::ReadFile(p)); }

// Samples of the strip from `from` to `to` (1-based) whose row is smallest:
// the peak of a wave that rises.
int Peak(const Car& c, int from, int to) {
  int best = from;
  for (int i = from; i <= to; ++i)
    if (c.samples[static_cast<std::size_t>(i - 1)] < c.samples[static_cast<std::size_t>(best - 1)]) best = i;
  return best;
}
}  // namespace

TEST(Results, WholeAnalysisOfARecord100StripGivesMarksValuesAndQtc) {
  Scratch s;
  std::filesystem::create_directory(s / "drive");
  auto imported = RunImport(s, {kRecord100.string(), "--start", "10", "--out", (s / "drive").string()});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  Car car = ReadCar(s / "drive" / "100_001.CAR");
  ASSERT_EQ(car.samples.size(), 297u);

  // The first two R peaks of the strip, by eye as a clinician finds them.
  int r1 = Peak(car, 5, 296);
  int r2 = r1 < 150 ? Peak(car, r1 + 60, 296) : Peak(car, 5, r1 - 60);
  if (r2 < r1) std::swap(r1, r2);
  const int q = r1 - 6, t = r1 + 60, iso = r1 - 20;
  const std::string keys = kToIntervals + Measure(r1 - 30, q) + "P" + Measure(q, t) + Measure(r1, r2) + "{Space}" +
                           "PP" + Measure(iso, r1) + "PP" + "{Space}{Enter}{Enter}{Esc}{Esc}";
  auto run = scenario::RunHeadless(Args(s / "drive", s / "results.json", keys), "results");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::error_code ec;
  std::filesystem::remove_all(run.snaps, ec);

  json doc = ReadJson(s / "results.json");
  ASSERT_EQ(doc["analyses"].size(), 1u);  // the second Enter wrote the report again, not a second entry
  const json& a = doc["analyses"][0];
  EXPECT_EQ(a["file"], "C:\\100_001.CAR");
  EXPECT_EQ(a["header"], json({{"date", ""}, {"time", "00:00:10"}, {"name", ""}, {"sex", "муж"}, {"age", "69"},
                               {"record_number", "100"}, {"doctor", ""}}));
  EXPECT_EQ(a["amplitude_scale"], 60);

  const json& rr = a["intervals"][3];
  EXPECT_EQ(rr["name"], "R-R");
  EXPECT_EQ(rr["pixels"], 2 * (r2 - r1));
  ASSERT_EQ(rr["marks"].size(), 2u);
  for (int k = 0; k < 2; ++k) {
    const json& m = rr["marks"][k];
    const int sample = k == 0 ? r1 : r2;
    const int level = car.samples[static_cast<std::size_t>(sample - 1)];
    EXPECT_EQ(m["mark"], k == 0 ? "start" : "end");
    EXPECT_EQ(m["sample"], sample);
    EXPECT_EQ(m["column"], 20 + 2 * sample);  // the cursor starts at column 30 on sample 5
    EXPECT_EQ(m["row"], level + 150);
    EXPECT_NEAR(m["time_ms"].get<double>(), (sample - 1) * 1000 / 172.5, 0.05);
    EXPECT_NEAR(m["level_mv"].get<double>(), (128 - level) / 60.0, 0.0005);
    EXPECT_EQ(m["clipped"], false);  // record 100's R peaks fit at 60 px/mV
  }
  EXPECT_TRUE(a["intervals"][1]["marks"].empty());  // QRS skipped
  EXPECT_EQ(a["intervals"][1]["pixels"], 0);

  // The R-R agrees with the beat marks of the record within one sample of
  // the strip; the pulse within that and its rounding to a whole number.
  auto beats = importing::MitBeats(kRecord100.string() + ".atr");
  auto markNear = [&](int sample) {
    double t = 10 + (sample - 1) / 172.5;
    long long best = beats.front().first;
    for (auto [at, type] : beats)
      if (std::fabs(at / 360.0 - t) < std::fabs(best / 360.0 - t)) best = at;
    return best / 360.0;
  };
  const double rrMarks = markNear(r2) - markNear(r1);
  const double rrMeasured = rr["pixels"].get<int>() / 345.0;
  EXPECT_LE(std::fabs(rrMeasured - rrMarks), 1 / 172.5 + 1e-9);
  const double pulse = std::stod(a["pulse"]["text"].get<std::string>());
  EXPECT_LE(std::fabs(pulse - 60 / rrMarks), 60 / (rrMarks * rrMarks) * (1 / 172.5 + 0.001) + 0.5);

  // The R wave against an isoline before it.
  const json& r = a["amplitudes"][2];
  const int rise = car.samples[static_cast<std::size_t>(iso - 1)] - car.samples[static_cast<std::size_t>(r1 - 1)];
  EXPECT_EQ(r["units"], rise);
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", rise / 60.0 + 0.001);
  EXPECT_EQ(r["text"], text);
  EXPECT_EQ(r["marks"][0]["mark"], "isoline");
  EXPECT_EQ(r["marks"][1]["sample"], r1);
  EXPECT_EQ(a["amplitudes"][0]["marks"].size(), 0u);

  // QTc by hand from Q-T and R-R in pixels, 345 a second.
  const double qt = 2 * (t - q) / 345.0, rrs = 2 * (r2 - r1) / 345.0;
  EXPECT_EQ(a["intervals"][2]["pixels"], 2 * (t - q));
  const json& qtc = a["qtc_ms"];
  EXPECT_NEAR(qtc["bazett"].get<double>(), 1000 * qt / std::sqrt(rrs), 0.05);
  EXPECT_NEAR(qtc["fridericia"].get<double>(), 1000 * qt / std::cbrt(rrs), 0.05);
  EXPECT_NEAR(qtc["framingham"].get<double>(), 1000 * (qt + 0.154 * (1 - rrs)), 0.05);
  EXPECT_NEAR(qtc["hodges"].get<double>(), 1000 * qt + 1.75 * (60 / rrs - 60), 0.05);
  // And from the texts the screen and the report show, which a reader checks
  // by hand: rounded to 0.01 s first.
  const double qtShown = std::stod(a["intervals"][2]["text"].get<std::string>());
  const double rrShown = std::stod(rr["text"].get<std::string>());
  const json& shown = a["qtc_ms_from_texts"];
  EXPECT_NEAR(shown["bazett"].get<double>(), 1000 * qtShown / std::sqrt(rrShown), 0.05);
  EXPECT_NEAR(shown["fridericia"].get<double>(), 1000 * qtShown / std::cbrt(rrShown), 0.05);
  EXPECT_NEAR(shown["framingham"].get<double>(), 1000 * (qtShown + 0.154 * (1 - rrShown)), 0.05);
  EXPECT_NEAR(shown["hodges"].get<double>(), 1000 * qtShown + 1.75 * (60 / rrShown - 60), 0.05);
  EXPECT_TRUE(a["qtc_basis"]["qtc_ms"].is_string());
  EXPECT_TRUE(a["qtc_basis"]["qtc_ms_from_texts"].is_string());
  EXPECT_EQ(a["report"], "100.inf");
}

TEST(Results, AReportForAnotherRecordNumberOfTheSameNameTakesAnAliasAndSaysSo) {
  Scratch s;
  std::filesystem::create_directory(s / "drive");
  auto imported = RunImport(s, {kRecord100.string(), "--start", "10", "--out", (s / "drive").string(),
                                "--record-number", "7/98"});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  const std::string other = "═══ 7.98\r\n";
  s.Write("drive/7_98.inf", other);
  const std::string keys = kToIntervals + "PPPP{Space}PPPPP{Space}{Enter}{Esc}{Esc}";
  auto run = scenario::RunHeadless(Args(s / "drive", s / "results.json", keys), "results-alias");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::error_code ec;
  std::filesystem::remove_all(run.snaps, ec);
  EXPECT_EQ(scenario::ReadFile(s / "drive" / "7_98.inf"), other);
  EXPECT_TRUE(std::filesystem::exists(s / "drive" / "7_98~1.inf"));
  EXPECT_NE(run.err.find("report written as \"7_98~1.inf\": \"7_98.inf\" holds the report of another record number"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadJson(s / "results.json")["analyses"][0]["report"], "7_98~1.inf");
}

TEST(Results, CalibrationStepMeasures1MillivoltOnTheAmplitudeScreen) {
  Scratch s;
  // 1 mV from 1 s on, 500 per second: written by EDFlib, and as WFDB format
  // 16 at 1000 units per mV. The strips from 0.2 s hold the step at sample 139.
  ASSERT_TRUE(importing::WriteEdf(s / "cal.edf", 500, 3, "II", "mV", 5, [](double t) { return t >= 1 ? 1.0 : 0.0; }));
  std::vector<int> v;
  for (int i = 0; i < 1500; ++i) v.push_back(i >= 500 ? 1000 : 0);
  s.Write("cal16.hea", "cal16 1 500 1500\ncal16.dat 16 1000 16 0 0 0 0 II\n");
  s.Write("cal16.dat", importing::Format16(v));

  for (const char* input : {"cal.edf", "cal16"}) {
    const auto drive = s / (std::string(input) + "-drive");
    std::filesystem::create_directory(drive);
    auto imported = RunImport(s, {(s / input).string(), "--start", "0.2", "--out", drive.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // Every interval skipped; P from an isoline on the 0 mV part to the
    // 1 mV part; no Q-T or R-R, so no QTc.
    const std::string keys = kToIntervals + "PPPP{Space}" + Measure(20, 250) + "PPPP{Space}{Enter}{Esc}{Esc}";
    auto run = scenario::RunHeadless(Args(drive, s / "results.json", keys), "results-cal");
    EXPECT_EQ(run.exitCode, 0) << input << ": " << run.err;
    std::error_code ec;
    std::filesystem::remove_all(run.snaps, ec);
    json doc = ReadJson(s / "results.json");
    ASSERT_EQ(doc["analyses"].size(), 1u) << input;
    const json& p = doc["analyses"][0]["amplitudes"][0];
    EXPECT_EQ(p["text"], "1.00") << input;
    EXPECT_EQ(p["units"], 60) << input;
    EXPECT_NEAR(p["marks"][0]["level_mv"].get<double>() + 1.0, p["marks"][1]["level_mv"].get<double>(), 1e-9);
    EXPECT_TRUE(doc["analyses"][0]["qtc_ms"].is_null());
  }
}

TEST(Results, OneEntryForEachReportWrittenAndNoneForAnAbandonedAnalysis) {
  Scratch s;
  std::filesystem::create_directory(s / "drive");
  auto imported = RunImport(s, {kRecord100.string(), "--start", "300", "--out", (s / "drive").string()});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  const std::string whole = kToIntervals + "PPP" + Measure(10, 150) + "{Space}PPPPP{Space}{Enter}{Esc}";
  const std::string abandoned = kToIntervals + "{Space}N{Esc}";
  const std::string noReport = kToIntervals + "PPPP{Space}PPPPP{Space}{Esc}";
  auto run = scenario::RunHeadless(Args(s / "drive", s / "results.json", whole + abandoned + noReport + whole + "{Esc}"),
                                   "results-runs");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::error_code ec;
  std::filesystem::remove_all(run.snaps, ec);
  json doc = ReadJson(s / "results.json");
  ASSERT_EQ(doc["analyses"].size(), 2u);
  EXPECT_EQ(doc["analyses"][0], doc["analyses"][1]);
  // Q-T skipped: no QTc, though R-R was measured.
  EXPECT_EQ(doc["analyses"][0]["intervals"][3]["pixels"], 280);
  EXPECT_TRUE(doc["analyses"][0]["qtc_ms"].is_null());

  // A run with no analysis leaves an empty list; a place that cannot take
  // the file is refused before anything runs.
  run = scenario::RunHeadless(Args(s / "drive", s / "empty.json", "{Esc}"), "results-none");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::filesystem::remove_all(run.snaps, ec);
  EXPECT_EQ(ReadJson(s / "empty.json"), json::parse(R"({"analyses": []})"));
  for (const auto& bad : {s / "no-such-dir" / "r.json", s / "drive"}) {
    run = scenario::RunHeadless(Args(s / "drive", bad, "{Esc}"), "results-bad");
    std::filesystem::remove_all(run.snaps, ec);
    EXPECT_EQ(run.exitCode, 2) << bad;
    EXPECT_NE(run.err.find("--results"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

TEST(Results, MarksOnAClippedPeakAndTheAmplitudeFromThemSaySo) {
  // R waves of 2.5 mV at --scale 60: 150 px above the baseline, held on row
  // 25. A P-Q "interval" and the P amplitude are measured from the baseline
  // to such a peak.
  Scratch s;
  std::vector<int> v(2000, 0);
  for (std::size_t i = 0; i < v.size(); ++i)
    if (long long at = static_cast<long long>(i % 500) - 265; std::abs(at) < 15)
      v[i] = static_cast<int>(2500 - 2500 * std::abs(at) / 15);
  s.Write("tall.hea", "tall 1 500 2000\ntall.dat 16 1000(0)/mV 16 0 0 0 0 II\n");
  s.Write("tall.dat", importing::Format16(v));
  std::filesystem::create_directory(s / "drive");
  auto imported = RunImport(s, {(s / "tall").string(), "--scale", "60", "--out", (s / "drive").string()});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  Car car = ReadCar(s / "drive" / imported.Names()[0]);
  const int peak = Peak(car, 60, 120);
  ASSERT_EQ(car.samples[static_cast<std::size_t>(peak - 1)], 25);
  const int iso = 30;
  ASSERT_EQ(car.samples[iso - 1], 128);

  const std::string keys =
      kToIntervals + Measure(iso, peak) + "PPP{Space}" + Measure(iso, peak) + "PPPP{Space}{Enter}{Esc}{Esc}";
  auto run = scenario::RunHeadless(Args(s / "drive", s / "results.json", keys), "results-clipped");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::error_code ec;
  std::filesystem::remove_all(run.snaps, ec);
  const json a = ReadJson(s / "results.json")["analyses"][0];
  const json& pq = a["intervals"][0]["marks"];
  EXPECT_EQ(pq[0]["clipped"], false);
  EXPECT_EQ(pq[1]["clipped"], true);
  EXPECT_EQ(pq[1]["sample"], peak);
  const json& p = a["amplitudes"][0];
  EXPECT_EQ(p["units"], 103);  // the most the panel shows, not the 150 of the wave
  EXPECT_EQ(p["clipped"], true);
  EXPECT_EQ(p["marks"][1]["clipped"], true);
  // A skipped amplitude holds no clipped value.
  EXPECT_EQ(a["amplitudes"][1]["clipped"], false);
  EXPECT_TRUE(a["amplitudes"][1]["marks"].empty());
}
