// The README's first analysis of NORM75.CAR, run with the key counts the
// README itself gives: every mark must land on the wave it names, and the
// values shown must be the ones the README says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "scenario/headless_run.h"
#include "scenario/import_run.h"

using nlohmann::json;

namespace {
const std::filesystem::path kSource = VELMOR_SOURCE_DIR;

// The walkthrough's section of the README, its line breaks and indents made
// single blanks so that a sentence can be matched across the wrapping.
std::string Walkthrough() {
  std::string readme = scenario::ReadFile(kSource / "README.md");
  std::size_t from = readme.find("## Your first analysis");
  std::size_t to = readme.find("\n## ", from + 1);
  if (from == std::string::npos) return {};
  std::string section = readme.substr(from, to == std::string::npos ? std::string::npos : to - from);
  return std::regex_replace(section, std::regex("\\s+"), " ");
}

std::string Spaces(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "{Space}";
  return s;
}

// The waves of the strip's first beat and the second R, found on the trace as
// a reader finds them: the isoline is the level of sample 5, where the
// cursors start; a wave starts where the trace lies two rows or more from
// it (one row is the rounding of a flat line) and ends where it comes back.
struct Waves {
  std::vector<int> level;  // level[i] is sample i (1-based); level[0] unused
  int iso = 0;
  int pPeak = 0, pStart = 0;
  int qTrough = 0, qrsStart = 0;
  int r1 = 0, r2 = 0;
  int sTrough = 0, qrsEnd = 0;
  int tPeak = 0, tEnd = 0;

  bool Off(int i) const { return std::abs(level[static_cast<std::size_t>(i)] - iso) >= 2; }
  int At(int i) const { return level[static_cast<std::size_t>(i)]; }
  // The sample from..to (inclusive) with the smallest level (highest on
  // screen) or, with deepest, the largest.
  int Extreme(int from, int to, bool deepest) const {
    int best = from;
    for (int i = from; i <= to; ++i)
      if (deepest ? At(i) > At(best) : At(i) < At(best)) best = i;
    return best;
  }
  int FirstOff(int peak) const {
    while (Off(peak - 1)) --peak;
    return peak;
  }
  int FirstBack(int peak) const {
    while (Off(peak)) ++peak;
    return peak;
  }
};

Waves Find(const std::vector<int>& samples) {
  Waves w;
  w.level.push_back(0);
  w.level.insert(w.level.end(), samples.begin(), samples.end());
  w.iso = w.At(5);
  constexpr int kLast = 279;  // the cursors reach samples 5-279
  w.r1 = w.Extreme(5, kLast, false);
  w.r2 = w.Extreme(w.r1 + 60, kLast, false);
  w.qTrough = w.Extreme(w.r1 - 10, w.r1 - 1, true);
  w.qrsStart = w.FirstOff(w.qTrough);
  w.sTrough = w.Extreme(w.r1 + 1, w.r1 + 10, true);
  w.qrsEnd = w.FirstBack(w.sTrough);
  w.pPeak = w.Extreme(6, w.qrsStart - 1, false);
  w.pStart = w.FirstOff(w.pPeak);
  w.tPeak = w.Extreme(w.qrsEnd, w.qrsEnd + 60, false);
  w.tEnd = w.FirstBack(w.tPeak);
  return w;
}
}  // namespace

TEST(ReadmeWalkthrough, TheReadmesKeyCountsPutEveryMarkOnItsWaveAndThePulseAt75) {
  const std::string text = Walkthrough();
  ASSERT_FALSE(text.empty()) << "README.md has no walkthrough section";

  std::smatch form;
  ASSERT_TRUE(std::regex_search(text, form, std::regex("\\*\\*Enter\\*\\* (\\d+) times keeps every stored field")));
  struct Interval {
    std::string name;
    int before, between;
    std::string shows;
  };
  std::vector<Interval> intervals;
  const std::regex row("\\| (P-Q|QRS|Q-T|R-R) \\| (\\d+), N, (\\d+), K \\| (-?[0-9.]+) сек\\. \\|");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
    intervals.push_back({(*it)[1], std::stoi((*it)[2]), std::stoi((*it)[3]), (*it)[4]});
  ASSERT_EQ(intervals.size(), 4u) << text;
  std::smatch waves;
  ASSERT_TRUE(std::regex_search(
      text, waves,
      std::regex("P (\\d+), Q (\\d+), R (\\d+), S (\\d+), T (\\d+) Spaces\\. It shows (-?[0-9.]+), (-?[0-9.]+), "
                 "(-?[0-9.]+), (-?[0-9.]+) and (-?[0-9.]+) mV")))
      << text;
  std::smatch pulse;
  ASSERT_TRUE(std::regex_search(text, pulse, std::regex("The results screen: pulse (\\d+)\\.")));
  // The sample was made at 75 beats a minute.
  EXPECT_EQ(pulse[1], "75");

  // The keys as the README tells them, into a folder holding only the sample.
  std::string keys = "{Down}{Enter}{Right}{Enter}";
  for (int i = 0; i < std::stoi(form[1]) + 1; ++i) keys += "{Enter}";  // the fields, then "ДА"
  for (const Interval& i : intervals) keys += Spaces(i.before) + "N" + Spaces(i.between) + "K";
  keys += "{Space}";
  for (int w = 0; w < 5; ++w) keys += "{Space}N" + Spaces(std::stoi(waves[w + 1])) + "K";
  keys += "{Space}{Enter}{Esc}{Esc}";

  const auto dir = scenario::TempDir("readme-walkthrough");
  std::filesystem::copy_file(kSource / "samples/NORM75.CAR", dir / "NORM75.CAR");
  auto run = scenario::RunHeadless({"--drive", "C=" + dir.string(), "--home", dir.string(), "--cwd", dir.string(),
                                    "--clock", "1998-03-05 09:58:00", "--results", (dir / "results.json").string(),
                                    "--keys", keys},
                                   "readme-walkthrough");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::error_code ec;
  std::filesystem::remove_all(run.snaps, ec);
  const json doc = json::parse(scenario::ReadFile(dir / "results.json"));
  ASSERT_EQ(doc["analyses"].size(), 1u);
  const json& a = doc["analyses"][0];
  EXPECT_EQ(a["file"], "C:\\NORM75.CAR");
  EXPECT_TRUE(a["warnings"].empty()) << a["warnings"];

  const Waves w = Find(importing::ReadCar(dir / "NORM75.CAR").samples);
  // Where each interval's marks must lie: an edge of a wave within one
  // sample (the last on the isoline or the first off it, and back), a peak
  // on the peak itself.
  struct Span {
    int from, to;
  };
  const Span pStart{w.pStart - 1, w.pStart}, qrsStart{w.qrsStart - 1, w.qrsStart}, qrsEnd{w.qrsEnd - 1, w.qrsEnd},
      tEnd{w.tEnd - 1, w.tEnd}, r1{w.r1, w.r1}, r2{w.r2, w.r2};
  const Span want[4][2] = {{pStart, qrsStart}, {qrsStart, qrsEnd}, {qrsStart, tEnd}, {r1, r2}};
  for (int i = 0; i < 4; ++i) {
    const json& m = a["intervals"][i];
    SCOPED_TRACE(intervals[static_cast<std::size_t>(i)].name);
    EXPECT_EQ(m["name"], intervals[static_cast<std::size_t>(i)].name);
    EXPECT_EQ(m["text"], intervals[static_cast<std::size_t>(i)].shows);
    ASSERT_EQ(m["marks"].size(), 2u);
    for (int k = 0; k < 2; ++k) {
      const int sample = m["marks"][k]["sample"];
      EXPECT_GE(sample, want[i][k].from) << (k ? "end" : "start");
      EXPECT_LE(sample, want[i][k].to) << (k ? "end" : "start");
    }
  }

  // Each wave from the isoline to its own peak or trough: a flat top may be
  // met on any of its samples, so the level is what counts.
  const int extreme[5] = {w.At(w.pPeak), w.At(w.qTrough), w.At(w.r1), w.At(w.sTrough), w.At(w.tPeak)};
  const char* names[5] = {"P", "Q", "R", "S", "T"};
  for (int i = 0; i < 5; ++i) {
    const json& m = a["amplitudes"][i];
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(m["text"], waves[i + 6].str());
    ASSERT_EQ(m["marks"].size(), 2u);
    EXPECT_EQ(w.At(m["marks"][0]["sample"]), w.iso);
    const int peak = m["marks"][1]["sample"];
    EXPECT_EQ(w.At(peak), extreme[i]) << "sample " << peak;
  }
  // The second R belongs to the beat after this one, not to a wave of it.
  EXPECT_LT(w.tEnd, w.r2);
  EXPECT_EQ(a["pulse"]["text"], " " + pulse[1].str());
}
