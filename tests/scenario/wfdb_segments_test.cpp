// Multi-segment WFDB records and header checksums into velmor-import: the
// segments cut here from record 100 (a layout segment, a gap, a segment
// that lacks a signal and has its own calibration), every strip held
// against record 100 resampled independently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "scenario/import_run.h"
#include "scenario/strip_reference.h"

using importing::ReadCar;
using importing::RunImport;
using importing::Scratch;

namespace {
const std::filesystem::path kRecord100 = VELMOR_RECORD_100;

struct Lead {
  std::string name;
  std::vector<int> adc;
};

// WFDB's checksum: the 16-bit sum of a signal's samples.
int Checksum(const std::vector<int>& v) {
  unsigned sum = 0;
  for (int x : v) sum += static_cast<unsigned>(x);
  return static_cast<std::int16_t>(sum & 0xFFFF);
}

std::vector<int> Slice(const std::vector<int>& v, long long from, long long n) {
  return {v.begin() + from, v.begin() + from + n};
}

// A single-segment record of format 16, gain and zero as given, its leads
// interleaved in one file, the checksums in the header.
void WriteSegment(const Scratch& s, const std::string& name, const std::vector<Lead>& leads, int gain, int zero) {
  const std::size_t n = leads[0].adc.size();
  std::string header = name + " " + std::to_string(leads.size()) + " 360 " + std::to_string(n) + "\n";
  std::vector<int> frames;
  for (std::size_t i = 0; i < n; ++i)
    for (const Lead& l : leads) frames.push_back(l.adc[i]);
  for (const Lead& l : leads)
    header += name + ".dat 16 " + std::to_string(gain) + " 16 " + std::to_string(zero) + " " +
              std::to_string(l.adc[0]) + " " + std::to_string(Checksum(l.adc)) + " 0 " + l.name + "\n";
  s.Write(name + ".hea", header);
  s.Write(name + ".dat", importing::Format16(frames));
}

std::vector<double> Millivolts(const std::vector<int>& adc) {
  std::vector<double> v;
  for (int a : adc) v.push_back((a - 1024) / 200.0);
  return v;
}

std::vector<importing::Car> Import(const Scratch& s, const std::vector<std::string>& args, const std::string& dir) {
  std::filesystem::create_directories(s / dir);
  std::vector<std::string> all = args;
  all.insert(all.end(), {"--scale", "60", "--out", (s / dir).string()});
  auto r = RunImport(s, all);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<importing::Car> cars;
  for (const auto& n : r.Names()) cars.push_back(ReadCar(s / dir / n));
  return cars;
}

// Record 100's first 45 s in four segments: 0-10 s and 10-20 s both leads,
// 5 s of nothing, then 25-45 s of MLII alone, at twice the gain and zero 0.
struct MultiSegment {
  Scratch s;
  std::vector<int> mlii, v5;
  MultiSegment() {
    reference::Record100(kRecord100, 45 * 360, mlii, v5);
    s.Write("100_0.hea", "100_0 2 360 0\n~ 0 200/mV 11 1024 0 0 0 MLII\n~ 0 200/mV 11 1024 0 0 0 V5\n");
    WriteSegment(s, "100_1", {{"MLII", Slice(mlii, 0, 3600)}, {"V5", Slice(v5, 0, 3600)}}, 200, 1024);
    WriteSegment(s, "100_2", {{"MLII", Slice(mlii, 3600, 3600)}, {"V5", Slice(v5, 3600, 3600)}}, 200, 1024);
    std::vector<int> doubled;
    for (int a : Slice(mlii, 9000, 7200)) doubled.push_back(2 * (a - 1024));
    WriteSegment(s, "100_3", {{"MLII", doubled}}, 400, 0);
    s.Write("multi.hea", "multi/5 2 360 16200 10:00:00 05/03/2024\n100_0 0\n100_1 3600\n100_2 3600\n~ 1800\n"
                         "100_3 7200\n# 69 M\n");
  }
  std::string Path(const std::string& name) const { return (s / name).string(); }
};
}  // namespace

TEST(WfdbSegments, LayoutGapAndMissingSignalFollowRecord100) {
  MultiSegment m;
  auto r = RunImport(m.s, {m.Path("multi.hea"), "--list"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("1\tMLII\t360/s\t16200 samples\tmV"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2\tV5\t360/s\t16200 samples\tmV"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("# sex: M\n# age: 69\n# start: 2024-03-05 10:00:00\n"), std::string::npos) << r.out;

  const auto mlii = Millivolts(m.mlii), v5 = Millivolts(m.v5);
  // Across the joint of the first two segments, and in the third segment
  // with its own calibration: record 100 itself.
  struct Stretch {
    const char* start;
    long long first;
  } stretches[] = {{"0", 0}, {"25.2", std::llround(25.2 * 172.5)}};
  for (const auto& st : stretches) {
    auto cars = Import(m.s, {m.Path("multi"), "--start", st.start, "--count", "10"}, std::string("at") + st.start);
    ASSERT_EQ(cars.size(), 10u) << st.start;
    for (std::size_t k = 0; k < cars.size(); ++k)
      reference::ExpectStripFollows(cars[k], mlii, 360, st.first + static_cast<long long>(k) * 296, 60,
                                    std::string("from ") + st.start + " strip " + std::to_string(k + 1));
    EXPECT_EQ(cars[0].header[2], "") << st.start;
    EXPECT_EQ(cars[0].header[3], std::string("муж"_cp));
    EXPECT_EQ(cars[0].header[4], "69");
    EXPECT_EQ(cars[0].header[5], "multi");
  }
  auto first = Import(m.s, {m.Path("multi"), "--start", "0"}, "first");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].header[0], "05.03.2024");
  EXPECT_EQ(first[0].header[1], "10:00:00");
  // V5 in the first segments; in the gap, and where the third segment
  // lacks it, the level before holds: a flat trace on the median row.
  auto early = Import(m.s, {m.Path("multi"), "--signal", "V5", "--start", "12"}, "v5");
  ASSERT_EQ(early.size(), 1u);
  reference::ExpectStripFollows(early[0], v5, 360, 12 * 172.5, 60, "V5");
  for (const auto& args : {std::vector<std::string>{"--start", "21"}, {"--signal", "V5", "--start", "30"}}) {
    std::vector<std::string> all{m.Path("multi")};
    all.insert(all.end(), args.begin(), args.end());
    auto flat = Import(m.s, all, "flat" + args.back());
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_TRUE(std::all_of(flat[0].samples.begin(), flat[0].samples.end() - 1, [](int v) { return v == 128; }))
        << args.back();
  }

  // Without a layout segment every segment holds the first's signals.
  m.s.Write("fixed.hea", "fixed/2 2 360\n100_1 3600\n100_2 3600\n");
  auto fixed = Import(m.s, {m.Path("fixed"), "--signal", "V5", "--start", "8", "--count", "2"}, "fixed");
  ASSERT_EQ(fixed.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k)
    reference::ExpectStripFollows(fixed[k], v5, 360, 1380 + static_cast<long long>(k) * 296, 60, "fixed");
}

TEST(WfdbSegments, ChecksumsAndBrokenSegmentsGiveOneLineExit2AndNoFile) {
  MultiSegment m;
  // One sample of MLII in the second segment changed by one unit: the
  // segment, and the record through it, are refused naming the signal.
  std::string dat = scenario::ReadFile(m.s / "100_2.dat");
  m.s.Write("bad_2.dat", std::string(dat).replace(4000, 1, 1, static_cast<char>(dat[4000] ^ 1)));
  std::string hea = scenario::ReadFile(m.s / "100_2.hea");
  for (std::size_t at; (at = hea.find("100_2")) != std::string::npos;) hea.replace(at, 5, "bad_2");
  m.s.Write("bad_2.hea", hea);
  m.s.Write("sum.hea", "sum/2 2 360\n100_1 3600\nbad_2 3600\n");
  m.s.Write("gone.hea", "gone/2 2 360\n100_1 3600\n100_9 3600\n");
  m.s.Write("long.hea", "long/2 2 360\n100_1 3600\n100_2 4000\n");
  m.s.Write("total.hea", "total/2 2 360 9999\n100_1 3600\n100_2 3600\n");
  m.s.Write("nested.hea", "nested/2 2 360\n100_1 3600\nfixed 7200\n");
  m.s.Write("fixed.hea", "fixed/2 2 360\n100_1 3600\n100_2 3600\n");
  m.s.Write("layout.hea", "layout/2 2 360\n100_0 0\n~ 100\n");
  struct Case {
    const char* input;
    std::string says;
  } cases[] = {
      {"bad_2.hea", m.Path("bad_2.hea") + ": signal 1 (MLII): checksum"},
      {"sum.hea", m.Path("bad_2.hea") + ": signal 1 (MLII): checksum"},
      {"gone.hea", m.Path("100_9.hea") + ": no such file"},
      {"long.hea", "gives the segment 4000"},
      {"total.hea", "9999 samples a signal, its segments 7200"},
      {"nested.hea", "itself a multi-segment record"},
      {"100_0.hea", "has no signal file"},
      {"layout.hea", "holds no samples"},
  };
  std::filesystem::create_directory(m.s / "out");
  for (const auto& c : cases) {
    for (const char* list : {"--list", ""}) {
      std::vector<std::string> args{m.Path(c.input), "--out", (m.s / "out").string()};
      if (*list) args.push_back(list);
      auto r = RunImport(m.s, args);
      EXPECT_EQ(r.exitCode, 2) << c.input << ": " << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.input << ": " << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.input << ": " << r.err;
      EXPECT_TRUE(r.out.empty()) << c.input;
    }
  }
  EXPECT_TRUE(m.s.Files("out").empty());
  // The same record with the right samples imports; so does a signal
  // given a skew, whose checksum is still that of the file's samples.
  EXPECT_EQ(RunImport(m.s, {m.Path("fixed.hea"), "--out", (m.s / "out").string()}).exitCode, 0);
  const std::vector<int> part = Slice(m.mlii, 0, 3600);
  m.s.Write("skew.hea", "skew 1 360 3600\nskew.dat 16:20 200 16 1024 " + std::to_string(part[0]) + " " +
                            std::to_string(Checksum(part)) + " 0 MLII\n");
  m.s.Write("skew.dat", importing::Format16(part));
  auto r = RunImport(m.s, {m.Path("skew.hea"), "--out", (m.s / "out").string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}
