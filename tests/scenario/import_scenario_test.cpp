// velmor-import end to end: records in, cardiogram files out, checked
// against what the records say.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "scenario/import_run.h"

using importing::Car;
using importing::ReadCar;
using importing::RunImport;
using importing::Scratch;

namespace {
const std::filesystem::path kRecord100 = VELMOR_RECORD_100;
constexpr double kStripRate = 172.5;

// A 1 mV calibration step: 0 mV, then 1 mV from `at` seconds on.
double Step(double t, double at = 1.0) { return t >= at ? 1.0 : 0.0; }

// An EDF+ file of one lead II at 500 per second, written by EDFlib, with a
// patient header and an annotation.
void WriteEdfStep(const std::filesystem::path& path, int seconds = 4) {
  ASSERT_TRUE(importing::WriteEdf(path, 500, seconds, "ECG II", "uV", 5000, [](double t) { return 1000 * Step(t); },
                                  [](int h) {
                                    edf_set_startdatetime(h, 2024, 3, 5, 23, 59, 58);
                                    edf_set_patientname(h, "Ivanov Ivan");
                                    edf_set_gender(h, 1);
                                    edf_set_birthdate(h, 1970, 3, 6);
                                    edf_set_patientcode(h, "1234/24");
                                    edf_set_technician(h, "Petrova A.S.");
                                    edfwrite_annotation_utf8(h, 10000, -1, "calibration 1 mV");
                                  }));
}

// A WFDB record: the header's text and the signal file's bytes.
void WriteWfdb(const Scratch& s, const std::string& name, const std::string& header, const std::string& data) {
  s.Write(name + ".hea", header);
  s.Write(name + ".dat", data);
}

// The step of a strip: its level well before and well after the edge (the
// filter rings only near it).
void ExpectStep(const Car& c, int before, int after, const std::string& what) {
  ASSERT_EQ(c.samples.size(), 297u) << what;
  EXPECT_EQ(c.samples[296], 60) << what;
  for (int i = 0; i < 60; ++i) EXPECT_EQ(c.samples[static_cast<std::size_t>(i)], before) << what << " sample " << i + 1;
  for (int i = 236; i < 296; ++i) EXPECT_EQ(c.samples[static_cast<std::size_t>(i)], after) << what << " sample " << i + 1;
}
}  // namespace

TEST(Import, Record100StripsPutTheRPeaksWhereTheAnnotationsSay) {
  Scratch s;
  std::filesystem::create_directory(s / "out");
  auto r = RunImport(s, {kRecord100.string(), "--all", "--out", (s / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto names = r.Names();
  // 650000 samples at 360 per second: 1805.6 s, 1052 whole strips of 1.716 s.
  ASSERT_EQ(names.size(), 1052u);
  EXPECT_EQ(names.front(), "100_0001.CAR");
  EXPECT_EQ(names.back(), "100_1052.CAR");
  EXPECT_EQ(s.Files("out").size(), 1052u);

  // The record's own samples of MLII (format 212, first of each frame's
  // two), to find where each beat truly peaks at 360 per second.
  std::string dat = scenario::ReadFile(kRecord100.string() + ".dat");
  auto mlii = [&](long long i) {
    auto b = [&](long long k) { return static_cast<int>(static_cast<unsigned char>(dat[static_cast<std::size_t>(k)])); };
    int v = b(3 * i) | (b(3 * i + 1) & 0x0F) << 8;
    return v >= 2048 ? v - 4096 : v;
  };

  auto beats = importing::MitBeats(kRecord100.string() + ".atr");
  ASSERT_GT(beats.size(), 2000u);
  int checked = 0, onPeak = 0;
  double offsets = 0;
  Car strip;
  long long loaded = -1;
  for (auto [sample, type] : beats) {
    if (type != 1 && type != 8) continue;  // normal and atrial premature beats
    double at = static_cast<double>(sample) * kStripRate / 360.0;  // on the strips' grid
    auto k = static_cast<long long>(at / 296);
    double x = at - static_cast<double>(k * 296);  // 0-based within the strip
    if (k >= 1052 || x < 8 || x > 287) continue;   // too near a strip's edge to find the peak
    if (k != loaded) {
      strip = ReadCar(s / "out" / names[static_cast<std::size_t>(k)]);
      loaded = k;
    }
    // The R peak is the highest point near the mark: on the strip the
    // smallest row, in the record the largest value.
    auto near = static_cast<int>(std::lround(x));
    int best = near;
    for (int i = near - 5; i <= near + 5; ++i) {
      int v = strip.samples[static_cast<std::size_t>(i)], b = strip.samples[static_cast<std::size_t>(best)];
      if (v < b || (v == b && std::fabs(i - x) < std::fabs(best - x))) best = i;
    }
    long long peak = sample;
    for (long long i = sample - 8; i <= sample + 8; ++i)
      if (mlii(i) > mlii(peak)) peak = i;
    double truth = static_cast<double>(peak) * kStripRate / 360.0 - static_cast<double>(k * 296);
    ++checked;
    offsets += best - x;
    EXPECT_LE(std::fabs(best - truth), 1.0) << "beat at " << sample << " in strip " << k + 1;
    // The mark, as a sample number at the new rate, and the strip's peak are
    // at most one sample apart, wherever the mark lies on the record's peak
    // (within two samples of 360/s: all but one mark of record 100, at
    // 504372, three samples before it).
    if (std::abs(peak - sample) <= 2) {
      ++onPeak;
      EXPECT_LE(std::abs(best - near), 1) << "beat at " << sample << " in strip " << k + 1;
    }
  }
  EXPECT_GT(checked, 2000);
  EXPECT_EQ(onPeak, checked - 1);
  // No shift on the whole: the marks lie on average a quarter of a sample
  // before the peaks (half a sample at 360/s).
  EXPECT_LT(std::fabs(offsets / checked - 0.25), 0.25) << offsets / checked;

  // The header the record gives: age and sex from its comments, the record
  // name as number, the strip's offset as time (the record has no clock).
  Car first = ReadCar(s / "out" / names[0]), tenth = ReadCar(s / "out" / names[9]);
  EXPECT_EQ(first.header, (std::vector<std::string>{"", "00:00:00", "", std::string("муж"_cp), "69", "100", ""}));
  EXPECT_EQ(tenth.header[1], "00:00:15");  // 9 strips of 1.716 s
}

TEST(Import, CalibrationStepIs60PixelsFromEdfAndFromWfdb) {
  Scratch s;
  WriteEdfStep(s / "step.edf");
  // The same step as WFDB format 16: 1000 units per mV, baseline 0.
  std::vector<int> v;
  for (int i = 0; i < 4 * 500; ++i) v.push_back(static_cast<int>(1000 * Step(i / 500.0)));
  WriteWfdb(s, "step", "step 1 500 2000\nstep.dat 16 1000(0)/mV 16 0 0 0 0 II\n", importing::Format16(v));

  // From 0.2 s the strip holds 0.8 s at 0 mV then 0.9 s at 1 mV: the median
  // is 1 mV, on row 128, and 0 mV lies 60 pixels lower on the screen.
  for (const char* input : {"step.edf", "step.hea", "step"}) {
    std::filesystem::remove_all(s / "out");
    std::filesystem::create_directory(s / "out");
    auto r = RunImport(s, {(s / input).string(), "--start", "0.2", "--out", (s / "out").string()});
    ASSERT_EQ(r.exitCode, 0) << input << ": " << r.err;
    ASSERT_EQ(r.Names().size(), 1u) << input;
    ExpectStep(ReadCar(s / "out" / r.Names()[0]), 188, 128, input);
  }

  // --scale sets both the step and the stored scale.
  auto r = RunImport(s, {(s / "step.edf").string(), "--start", "0.2", "--scale", "40", "--out", (s / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Car c = ReadCar(s / "out" / r.Names()[0]);
  EXPECT_EQ(c.samples[296], 40);
  EXPECT_EQ(c.samples[10] - c.samples[280], 40);
  EXPECT_TRUE(r.err.empty()) << r.err;

  // At 200 pixels per mV the 0 mV part lies below the trace panel: held at
  // its lowest row, and counted.
  // (From a whole sample of the grid, 35: the resampler's ripple between
  // its samples, a hundredth of a pixel at 60, is a pixel at 200.)
  r = RunImport(s, {(s / "step.edf").string(), "--start", std::to_string(35 / kStripRate), "--scale", "200", "--out",
                    (s / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  c = ReadCar(s / "out" / r.Names()[0]);
  EXPECT_EQ(c.samples[10], 240);
  EXPECT_EQ(c.samples[280], 128);
  EXPECT_NE(r.err.find("samples in 1 strip clipped to the trace panel"), std::string::npos) << r.err;
}

TEST(Import, EdfPlusWithAnnotationsAndPlainEdfGiveTheirHeaders) {
  Scratch s;
  WriteEdfStep(s / "rec.edf", 6);
  auto r = RunImport(s, {(s / "rec.edf").string(), "--start", "00:00:01", "--count", "2", "--out", s.root.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto names = r.Names();
  ASSERT_EQ(names, (std::vector<std::string>{"REC_001.CAR", "REC_002.CAR"}));
  // Started 23:59:58 on 5 March 2024; one second in, then 1.716 s later,
  // past midnight. Born 6 March 1970: 53 the day before the birthday.
  EXPECT_EQ(ReadCar(s / names[0]).header,
            (std::vector<std::string>{"05.03.2024", "23:59:59", "Ivanov Ivan", std::string("муж"_cp), "53", "1234/24",
                                      "Petrova A.S."}));
  auto second = ReadCar(s / names[1]).header;
  EXPECT_EQ(second[0], "06.03.2024");
  EXPECT_EQ(second[1], "00:00:00");

  // Plain EDF (which EDFlib reads but does not write): the patient field is
  // the name, the recording field the record number.
  auto field = [](std::string text, std::size_t size) { return text.append(size - text.size(), ' '); };
  std::string plain = field("0", 8) + field("Sidorov P.I.", 80) + field("12/98 ward 3", 80) + "05.03.98" + "09.58.00" +
                      field("512", 8) + field("", 44) + field("2", 8) + field("1", 8) + field("1", 4) +
                      field("II", 16) + field("", 80) + field("mV", 8) + field("-5", 8) + field("5", 8) +
                      field("-32768", 8) + field("32767", 8) + field("", 80) + field("200", 8) + field("", 32) +
                      std::string(2 * 2 * 200, '\0');
  s.Write("plain.edf", plain);
  r = RunImport(s, {(s / "plain.edf").string(), "--out", s.root.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadCar(s / r.Names()[0]).header,
            (std::vector<std::string>{"05.03.1998", "09:58:00", "Sidorov P.I.", "", "", "12/98 ward 3", ""}));

  // Given texts win, in UTF-8 and cut to 30 characters.
  r = RunImport(s, {(s / "rec.edf").string(), "--name", "Петрова Анна Сергеевна-Длинная-Фамилия", "--sex", "жен",
                    "--doctor", "Соколов В.Н.", "--date", "05.03.98", "--time", "09:58", "--age", "41",
                    "--record-number", "2230/98", "--out", s.root.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadCar(s / r.Names()[0]).header,
            (std::vector<std::string>{"05.03.98", "09:58", std::string("Петрова Анна Сергеевна-Длинная"_cp),
                                      std::string("жен"_cp), "41", "2230/98", std::string("Соколов В.Н."_cp)}));
}

TEST(Import, TwoSignalWfdbRecordImportsTheChosenSignal) {
  Scratch s;
  // Format 212, signals interleaved: V1 flat, II a 1 mV step at 1 s, 250/s.
  std::vector<int> frames;
  for (int i = 0; i < 3 * 250; ++i) {
    frames.push_back(1024);
    frames.push_back(1024 + static_cast<int>(200 * Step(i / 250.0)));
  }
  WriteWfdb(s, "two",
            "# a comment before the record line\n"
            "two 2 250 750 10:00:00 05/03/1998\n"
            "two.dat 212 200 11 1024 0 0 0 V1\n\n"
            "two.dat 212 200 11 1024 0 0 0 II\n"
            "# age: 54 sex: F\n",
            importing::Format212(frames));
  struct Case {
    std::vector<std::string> choice;
    bool step;
  } cases[] = {{{}, true}, {{"--signal", "2"}, true}, {{"--signal", "ii"}, true},
               {{"--signal", "1"}, false}, {{"--signal", "V1"}, false}};
  for (const auto& c : cases) {
    std::vector<std::string> args = {(s / "two").string(), "--start", "0.2", "--force", "--out", s.root.string()};
    args.insert(args.end(), c.choice.begin(), c.choice.end());
    auto r = RunImport(s, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.Names(), std::vector<std::string>{"TWO_001.CAR"});
    Car car = ReadCar(s / "TWO_001.CAR");
    std::string what = c.choice.empty() ? "default" : c.choice[1];
    if (c.step)
      ExpectStep(car, 188, 128, what);
    else
      ExpectStep(car, 128, 128, what);
    EXPECT_EQ(car.header, (std::vector<std::string>{"05.03.1998", "10:00:00", "", std::string("жен"_cp), "54", "two", ""}))
        << what;
  }
}

TEST(Import, TextColumnWithItsRate) {
  Scratch s;
  std::string text = "# mV at 200 per second\n";
  for (int i = 0; i < 800; ++i) text += (i >= 200 ? "1.0\n" : "0\n");
  s.Write("col.txt", text);
  auto r = RunImport(s, {(s / "col.txt").string(), "--rate", "200", "--start", "0.2", "--out", s.root.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectStep(ReadCar(s / r.Names()[0]), 188, 128, "text");
}

TEST(Import, NamesAreNeverReusedWithoutForce) {
  Scratch s;
  WriteEdfStep(s / "rec.edf");
  s.Write("rec_002.car", "not mine");  // any case: the chooser ignores it
  auto r = RunImport(s, {(s / "rec.edf").string(), "--count", "2", "--out", s.root.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.Names(), (std::vector<std::string>{"REC_001.CAR", "REC_003.CAR"}));
  EXPECT_EQ(scenario::ReadFile(s / "rec_002.car"), "not mine");
  r = RunImport(s, {(s / "rec.edf").string(), "--out", s.root.string()});
  EXPECT_EQ(r.Names(), std::vector<std::string>{"REC_004.CAR"});
  // --force numbers from 1 and replaces, the other-case twin included.
  r = RunImport(s, {(s / "rec.edf").string(), "--count", "2", "--force", "--out", s.root.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.Names(), (std::vector<std::string>{"REC_001.CAR", "REC_002.CAR"}));
  EXPECT_FALSE(std::filesystem::exists(s / "rec_002.car"));
  EXPECT_EQ(ReadCar(s / "REC_002.CAR").samples.size(), 297u);
}

TEST(Import, BadInputGivesOneLineExit2AndNoFile) {
  Scratch s;
  std::filesystem::create_directory(s / "out");
  std::vector<int> v(1000, 0);
  const std::string good = "r 1 500 1000\nr.dat 16 1000 16 0 0 0 0 II\n";
  WriteWfdb(s, "short", "short 1 500 1000\nshort.dat 16 1000 16 0 0 0 0 II\n", importing::Format16(std::vector<int>(999, 0)));
  WriteWfdb(s, "bad", "bad 1 500 1000\nbad.dat 13 1000 16 0 0 0 0 II\n", importing::Format16(v));
  WriteWfdb(s, "few", "few 2 500 1000\nfew.dat 16 1000 16 0 0 0 0 II\n", importing::Format16(v));
  WriteWfdb(s, "path", "path 1 500 1000\n../r.dat 16 1000 16 0 0 0 0 II\n", importing::Format16(v));
  WriteWfdb(s, "r", good, importing::Format16(v));
  s.Write("nodat.hea", "nodat 1 500 1000\nnodat.dat 16 1000 16 0 0 0 0 II\n");
  s.Write("junk.edf", "0       this is not an EDF header at all" + std::string(400, ' '));
  s.Write("col.txt", "0.1\n0.2\nfive\n");
  s.Write("cut.edf", "");
  WriteEdfStep(s / "cut.edf");
  std::filesystem::resize_file(s / "cut.edf", std::filesystem::file_size(s / "cut.edf") - 100);
  s.Write("bp.hea", "bp 1 500 1000\nbp.dat 16 100/mmHg 16 0 0 0 0 ABP\n");
  s.Write("bp.dat", importing::Format16(v));
  auto rec = [&](const std::string& n) { return (s / n).string(); };
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{rec("missing")}, "no such file"},
      {{rec("nodat")}, "no such signal file"},
      {{rec("short")}, "truncated"},
      {{rec("bad")}, "format 13"},
      {{rec("few")}, "describes 1"},
      {{rec("path")}, "beside the header"},
      {{rec("junk.edf")}, "not a valid EDF"},
      {{rec("cut.edf")}, "not a valid EDF"},
      {{rec("col.txt"), "--rate", "100"}, "line 3"},
      {{rec("col.txt")}, "needs --rate"},
      {{rec("bp")}, "not a voltage"},
      {{rec("r"), "--start", "0.3"}, "less than one strip"},
      {{rec("r"), "--start", "5"}, "less than one strip"},
      {{rec("r"), "--count", "2"}, "holds 1 whole strip"},
      {{rec("r"), "--signal", "V5"}, "no signal \"V5\""},
      {{rec("r"), "--name", "Müller"}, "\"ü\""},
      {{rec("r"), "--start", "1:75"}, "--start"},
      {{rec("r"), "--scale", "0"}, "--scale"},
      {{rec("r"), "--count", "1", "--all"}, "not both"},
      {{rec("r"), "--bogus"}, "unknown option"},
      {{rec("r"), rec("r")}, "one INPUT"},
      {{}, "no INPUT"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--out", (s / "out").string()});
    auto r = RunImport(s, args);
    std::string what = c.args.empty() ? "(none)" : c.args.back();
    EXPECT_EQ(r.exitCode, 2) << what << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << what << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << what;
    EXPECT_TRUE(s.Files("out").empty()) << what;
  }
  // The good record imports, so the cases above failed for their own reason.
  EXPECT_EQ(RunImport(s, {rec("r"), "--out", (s / "out").string()}).exitCode, 0);
}

TEST(Import, HelpVersionAndList) {
  Scratch s;
  auto r = RunImport(s, {"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("Usage: velmor-import [options] INPUT"), std::string::npos);
  // The manual page names every option the help lists.
  const std::string manual = scenario::ReadFile(std::filesystem::path(VELMOR_SOURCE_DIR) / "docs/man/velmor-import.1");
  int options = 0;
  for (std::size_t at = r.out.find("--"); at != std::string::npos; at = r.out.find("--", at + 2)) {
    std::size_t end = r.out.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
    std::string roff;
    for (char c : r.out.substr(at, end - at)) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(manual.find(roff), std::string::npos) << roff;
    ++options;
  }
  EXPECT_GE(options, 18);
  r = RunImport(s, {"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.rfind("velmor-import (Velmor) ", 0), 0u);
  r = RunImport(s, {kRecord100.string(), "--list"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The signals, then the patient fields the header's comment gives (the
  // record number is only the record's name, so not said again).
  EXPECT_EQ(r.out, "1\tMLII\t360/s\t650000 samples\tmV\tscale 60 px/mV\n2\tV5\t360/s\t650000 samples\tmV\tscale 60 px/mV\n"
                   "# sex: M\n# age: 69\n");
}

TEST(Import, WithoutScaleTheRecordChoosesOneItsRPeaksFit) {
  // Lead II at 500 per second, 20 s: a beat a second whose 60 ms R wave
  // rises to 2.5 mV (1000 units per mV) and falls again, on a flat baseline.
  // At 60 px/mV the peaks would lie 150 px above the baseline; at 40, 100.
  Scratch s;
  std::vector<int> v(10000, 0);
  for (std::size_t i = 0; i < v.size(); ++i)
    if (long long at = static_cast<long long>(i % 500) - 265; std::abs(at) < 15) v[i] = static_cast<int>(2500 - 2500 * std::abs(at) / 15);
  WriteWfdb(s, "tall", "tall 1 500 10000\ntall.dat 16 1000(0)/mV 16 0 0 0 0 II\n", importing::Format16(v));
  std::filesystem::create_directory(s / "out");
  auto r = RunImport(s, {(s / "tall").string(), "--all", "--out", (s / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "velmor-import: scale 40 px/mV chosen for the record (all its signals): 100.00 % of its samples stay within the "
                   "trace panel\n");
  int highest = 999;
  for (const auto& name : r.Names()) {
    Car c = ReadCar(s / "out" / name);
    EXPECT_EQ(c.samples[296], 40) << name;
    for (int i = 0; i < 296; ++i) highest = std::min(highest, c.samples[static_cast<std::size_t>(i)]);
  }
  // The peaks stand some 100 px above the baseline (the filter blunts them
  // a little) and none is held on the panel's edge.
  EXPECT_GT(highest, 25);
  EXPECT_LT(highest, 128 - 90);
  r = RunImport(s, {(s / "tall").string(), "--list"});
  EXPECT_EQ(r.out, "1\tII\t500/s\t10000 samples\tmV\tscale 40 px/mV\n");

  // --scale 60 is obeyed as before: the peaks held on row 25, and said.
  r = RunImport(s, {(s / "tall").string(), "--scale", "60", "--out", (s / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Car c = ReadCar(s / "out" / r.Names()[0]);
  EXPECT_EQ(c.samples[296], 60);
  EXPECT_EQ(*std::min_element(c.samples.begin(), c.samples.end() - 1), 25);
  EXPECT_EQ(r.err.find("chosen"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("clipped to the trace panel"), std::string::npos) << r.err;
  r = RunImport(s, {(s / "tall").string(), "--list", "--scale", "60"});
  EXPECT_EQ(r.out, "1\tII\t500/s\t10000 samples\tmV\tscale 60 px/mV\n");
}
