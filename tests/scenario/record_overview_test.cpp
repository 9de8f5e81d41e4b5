// What stands beside the screen for a strip opened from a record: the
// overview panel velmor-headless writes, the readout naming the labelled
// beat under the cursor, the results listing the record's labels inside the
// strip; none of it for a cardiogram from no record; a damaged annotation
// file; and a 12-lead record's panel, measured.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "host/common/posix_files.h"
#include "host/overview/overview_picture.h"
#include "host/records/record_folders.h"
#include "scenario/headless_run.h"
#include "scenario/import_run.h"
#include "scenario/pdf_checks.h"
#include "scenario/snapshot_png.h"

namespace fs = std::filesystem;

namespace {
const fs::path kRecord100 = VELMOR_RECORD_100;
constexpr int kBeatColour = 6;

struct Fixture {
  fs::path root = scenario::TempDir("overview");
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

std::string Spaces(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "{Space}";
  return s;
}

// Record 100's strip 60 s in (its MLII folder, a minute and a ten-second
// folder), the form as it stands, the interval cursor over two beats.
scenario::Run OpenStrip(const fs::path& root, const std::vector<std::string>& more) {
  std::vector<std::string> args = {"--drive", "C=" + root.string(), "--home", (root / "home").string(), "--cwd",
                                   (root / "rec").string(), "--clock", "1998-03-05 09:58:00", "--cpu", "80486DX",
                                   "--mhz", "33", "--keys",
                                   "{Down}{Enter}{Right}{Right}{Enter}{Right}{Right}{Enter}{Right}{Right}{Right}{Enter}"
                                   "{Right}{Right}{Enter}{Right}{Right}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
                                   "{Enter}{Enter}" +
                                       Spaces(150) + "{Esc}{Esc}{Esc}{Esc}"};
  args.insert(args.end(), more.begin(), more.end());
  return scenario::RunHeadless(args, "overview");
}

void CopyRecord100(const fs::path& dir) {
  fs::create_directories(dir);
  for (const char* ext : {".hea", ".dat", ".atr"})
    fs::copy_file(kRecord100.string() + ext, dir / ("100" + std::string(ext)));
}

int PixelsPerMetre(const fs::path& png) {
  std::FILE* f = std::fopen(png.c_str(), "rb");
  if (!f) return 0;
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  if (!setjmp(png_jmpbuf(p))) {
    png_init_io(p, f);
    png_read_info(p, info);
    png_get_pHYs(p, info, &x, &y, &unit);
  }
  png_destroy_read_struct(&p, &info, nullptr);
  std::fclose(f);
  return unit == PNG_RESOLUTION_METER && x == y ? static_cast<int>(x) : 0;
}
}  // namespace

TEST(RecordOverview, Record100sStripShowsItsRecordAndItsBeatLabels) {
  Fixture f;
  CopyRecord100(f.root / "rec");
  fs::create_directories(f.root / "home");
  fs::create_directories(f.root / "panels");
  auto run = OpenStrip(f.root, {"--overview", (f.root / "panels").string(), "--readout", (f.root / "readout.jsonl").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");

  const fs::path panel = f.root / "panels" / "overview-1.png";
  const scenario::Indexed png = scenario::ReadPng(panel);
  EXPECT_EQ(png.width, 540);
  EXPECT_EQ(png.height, 480);
  EXPECT_EQ(PixelsPerMetre(panel), 2000);
  EXPECT_FALSE(fs::exists(f.root / "panels" / "overview-2.png"));
  // The record's N labels over the ten seconds shown (55.87 s to 65.87 s),
  // each a letter above its beat on both leads.
  const auto beats = importing::MitBeats(kRecord100.string() + ".atr");
  int shown = 0;
  for (auto [sample, type] : beats)
    if (type == 1 && sample / 360.0 >= 55.87 && sample / 360.0 < 65.87) ++shown;
  int labelColumns = 0;
  for (int x = 0; x < png.width; ++x) {
    bool any = false;
    for (int y = 0; y < png.height; ++y) any = any || png.At(x, y) == kBeatColour;
    labelColumns += any && (x == 0 || [&] {
                      for (int y = 0; y < png.height; ++y)
                        if (png.At(x - 1, y) == kBeatColour) return false;
                      return true;
                    }());
  }
  EXPECT_EQ(labelColumns, shown);

  // The readout names a labelled beat of 100.atr where the cursor stands by it.
  std::ifstream in(f.root / "readout.jsonl");
  std::set<long long> named;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (!j["beat"].is_null()) {
      EXPECT_EQ(j["beat"]["label"], "N");
      named.insert(std::lround(j["beat"]["time_s"].get<double>() * 360));
      EXPECT_NE(j["line"].get<std::string>().find(" · beat N at "), std::string::npos) << line;
    }
  }
  ASSERT_FALSE(named.empty());
  for (long long sample : named)
    EXPECT_TRUE(std::any_of(beats.begin(), beats.end(), [&](auto b) { return b.first == sample; })) << sample;
}

TEST(RecordOverview, ResultsListTheBeatsInsideTheStripAndTheStripIsToldOnce) {
  Fixture f;
  CopyRecord100(f.root / "rec");
  fs::create_directories(f.root / "home");
  // Through the whole analysis, the report written.
  std::string keys = "{Down}{Enter}{Right}{Right}{Enter}{Right}{Right}{Enter}{Right}{Right}{Right}{Enter}"
                     "{Right}{Right}{Enter}{Right}{Right}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
  for (int i = 0; i < 4; ++i) keys += "{Space}N{Space}K";
  for (int i = 0; i < 5; ++i) keys += "{Space}N{Space}K";
  keys += "{Space}{Enter}{Esc}{Esc}";
  auto run = scenario::RunHeadless({"--drive", "C=" + f.root.string(), "--home", (f.root / "home").string(), "--cwd",
                                    (f.root / "rec").string(), "--clock", "1998-03-05 09:58:00", "--keys", keys,
                                    "--results", (f.root / "results.json").string(), "--overview", f.root.string()},
                                   "overview");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // One strip opened, one overview, though the PDF report reads the strip's header back.
  EXPECT_TRUE(fs::exists(f.root / "overview-1.png"));
  EXPECT_FALSE(fs::exists(f.root / "overview-2.png"));
  auto results = nlohmann::json::parse(scenario::ReadFile(f.root / "results.json"));
  ASSERT_EQ(results["analyses"].size(), 1u);
  const auto& listed = results["analyses"][0]["beats"];
  // 100.atr's beats from 60 s (strip 600's start) for 296 samples.
  const double start = 60.0, end = start + 296 / 172.5;
  nlohmann::json want = nlohmann::json::array();
  for (auto [sample, type] : importing::MitBeats(kRecord100.string() + ".atr"))
    if (type == 1 && sample / 360.0 >= start && sample / 360.0 < end)
      want.push_back({{"label", "N"}, {"time_s", std::round(sample / 360.0 * 1000) / 1000},
                      {"sample", 1 + std::lround((sample / 360.0 - start) * 172.5)}});
  ASSERT_EQ(want.size(), 2u);
  EXPECT_EQ(listed, want);
}

// A cardiogram file that is no record's strip, analysed to its report: no
// overview is written, and its results list no beats.
TEST(RecordOverview, ACardiogramNotFromARecordHasNoOverview) {
  Fixture f;
  const fs::path drive = f.root / "c";
  fs::create_directories(drive);
  fs::copy_file(fs::path(VELMOR_SOURCE_DIR) / "samples" / "NORM75.CAR", drive / "NORM75.CAR");
  fs::create_directories(f.root / "panels");
  std::string keys = pdfcheck::Output("bash " + scenario::Quote(std::string(VELMOR_SOURCE_DIR) + "/scripts/analysis_keys.sh"));
  while (!keys.empty() && keys.back() == '\n') keys.pop_back();
  auto run = scenario::RunHeadless({"--drive", "C=" + drive.string(), "--home", drive.string(), "--cwd", drive.string(),
                                    "--clock", "1998-03-05 09:58:00", "--keys", keys, "--results",
                                    (f.root / "results.json").string(), "--overview", (f.root / "panels").string()},
                                   "overview");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::is_empty(f.root / "panels"));
  auto results = nlohmann::json::parse(scenario::ReadFile(f.root / "results.json"));
  ASSERT_EQ(results["analyses"].size(), 1u);
  EXPECT_FALSE(results["analyses"][0].contains("beats"));
}

TEST(RecordOverview, ADamagedAnnotationFileIsSaidOnceAndTheRecordOpensWithoutLabels) {
  Fixture f;
  CopyRecord100(f.root / "rec");
  fs::permissions(f.root / "rec" / "100.atr", fs::perms::owner_all);
  fs::resize_file(f.root / "rec" / "100.atr", 4555);  // breaks off inside an annotation
  fs::create_directories(f.root / "home");
  fs::create_directories(f.root / "panels");
  auto run = OpenStrip(f.root, {"--overview", (f.root / "panels").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "velmor-headless: " + (f.root / "rec" / "100.hea").string() + ": " +
                         (f.root / "rec" / "100.atr").string() +
                         ": it breaks off inside an annotation; the record opens without its beat labels\n");
  const scenario::Indexed png = scenario::ReadPng(f.root / "panels" / "overview-1.png");
  ASSERT_EQ(png.width, 540);
  EXPECT_EQ(std::count(png.index.begin(), png.index.end(), kBeatColour), 0);
}

// A 12-lead WFDB record of 10 s at 500 Hz, every lead a 1 mV step at 1 s:
// its panel holds the standard page, each row with its 1 mV pulse 10 mm
// high at the panel's 2 px a millimetre, and the step as high.
TEST(RecordOverview, ATwelveLeadRecordsPanelIsThePageAtItsScale) {
  Fixture f;
  const char* leads[] = {"I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"};
  std::string header = "ecg 12 500 5000\n";
  std::vector<int> samples;
  for (int t = 0; t < 5000; ++t)
    for (int k = 0; k < 12; ++k) samples.push_back(t >= 500 && t < 600 ? 1000 : 0);
  for (const char* lead : leads) header += std::string("ecg.dat 16 1000/mV 16 0 0 0 0 ") + lead + "\n";
  std::ofstream(f.root / "ecg.hea") << header;
  std::ofstream(f.root / "ecg.dat", std::ios::binary) << importing::Format16(samples);

  PosixFiles posix;
  RecordFolders files(posix, "test");
  std::shared_ptr<const RecordStrip> strip;
  files.onStrip = [&](std::shared_ptr<const RecordStrip> s) { strip = std::move(s); };
  std::vector<std::string> signals;
  files.EachEntry((f.root / "ecg.hea").string(), [&](HostEntry&& e) { signals.push_back(e.name); });
  ASSERT_EQ(signals.size(), 12u);
  // V2's first strip.
  std::string dir = (f.root / "ecg.hea" / signals[7]).string();
  std::vector<std::string> entries;
  for (;;) {
    entries.clear();
    bool folder = false;
    files.EachEntry(dir, [&](HostEntry&& e) {
      if (entries.empty()) folder = e.kind == HostKind::Directory;
      entries.push_back(e.name);
    });
    ASSERT_FALSE(entries.empty());
    dir += "/" + entries[0];
    if (!folder) break;
  }
  int handle = 0;
  ASSERT_EQ(files.Open(dir, false, handle), 0);
  std::vector<std::uint8_t> buf(8192);
  std::size_t got = 0;
  ASSERT_EQ(files.Read(handle, buf, got), 0);
  files.Close(handle);
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->record->signals[static_cast<std::size_t>(strip->signal)].label, "V2");
  EXPECT_TRUE(strip->beats->empty());

  const OverviewLayout plan = PlanOverview(*strip);
  ASSERT_TRUE(plan.twelveLead);
  ASSERT_EQ(plan.traces.size(), 14u);  // 12 cells, II's rhythm strip, V2's own
  Picture p;
  std::string error;
  ASSERT_TRUE(DrawOverview(*strip, kOverviewPixelsPerMm, p, error)) << error;
  int pulses = 0;
  for (const OverviewTrace& t : plan.traces) {
    if (!t.pulse) continue;
    ++pulses;
    const int top = static_cast<int>(t.topMm * 2), bottom = static_cast<int>((t.topMm + t.heightMm) * 2);
    for (int x : {static_cast<int>(t.leftMm * 2) - 14, static_cast<int>((t.leftMm + 25) * 2)}) {  // pulse, step
      int first = -1, last = -1;
      for (int y = top; y < bottom; ++y)
        if (p.index[static_cast<std::size_t>(y * p.width + x)] == 3) last = y, first = first < 0 ? y : first;
      EXPECT_EQ(last - first, 20) << t.name << " at x " << x;
      EXPECT_EQ(last, static_cast<int>(t.baselineMm * 2)) << t.name;
    }
  }
  EXPECT_EQ(pulses, 5);
}
