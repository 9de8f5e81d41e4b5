// The cardiogram file: the trial open, the loader, its sample texts.
#include <gtest/gtest.h>

#include "chooser/drive_list.h"
#include "fixture_dir.h"
#include "platform/cp866.h"
#include "platform/memory_arena.h"
#include "platform/pc.h"
#include "shell/cardiogram_file.h"
#include "textui/check_open.h"
#include "shell/workstation.h"

namespace {
// One record: a length byte, the text, filler up to the record's size.
std::string Record(std::string_view text, std::size_t size, int length = -1, char filler = '#') {
  std::string r(size, filler);
  r[0] = static_cast<char>(length < 0 ? text.size() : static_cast<std::size_t>(length));
  r.replace(1, std::min(text.size(), size - 1), text.substr(0, size - 1));
  return r;
}

std::string CarFile(const std::vector<std::string>& header, const std::vector<std::string>& samples) {
  std::string out;
  for (int i = 0; i < 7; ++i) out += Record(i < static_cast<int>(header.size()) ? header[i] : "", 31);
  for (int i = 0; i < 297; ++i) out += Record(i < static_cast<int>(samples.size()) ? samples[i] : std::to_string(i), 4);
  return out;
}

std::string Good() {
  return CarFile({"05.03.98", "09:58", std::string("Иванов И.И."_cp), std::string("м"_cp), "54", "1234/98",
                  std::string("Петров"_cp)},
                 {});
}

// Runs the loader; the exit code when it stopped the program, else -1.
int Load(Workstation& ws, const std::string& path) {
  try {
    LoadCardiogram(ws, path);
    return -1;
  } catch (const ProgramExit& e) {
    return e.code;
  }
}
}  // namespace

TEST(SampleText, NumbersAsTheLoaderReadsThem) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {" 12", 12}, {"-7", -7}, {"+5", 5}, {"$1F", 31}, {"12 ", 0}, {"", 0}, {"1a", 0},
      {"   ", 0},  {"-", 0},   {"$", 0},  {"-$1f", -31}, {"$ff", 255}, {"0", 0}, {"999", 999},
      {"32767", 32767}, {"32768", 0}, {"-32768", -32768}, {"$FFFF", -1}, {"$10000", 0}, {"1 2", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSampleText(c.text), c.value) << '"' << c.text << '"';
}

TEST(CardiogramFile, LoadsHeaderAndSamples) {
  FixtureDir f;
  std::string file = Good();
  ASSERT_EQ(file.size(), 1405u);
  std::vector<std::string> texts(297, "7");
  texts[0] = " 12";
  texts[1] = "-7";
  texts[2] = "+5";
  texts[3] = "$1F";
  texts[4] = "12 ";
  texts[5] = "";
  texts[6] = "1a";
  texts[296] = "40";
  std::string samples = CarFile({"", "x"}, texts);
  f.File("exact.car", file);
  f.File("longer.car", file + "trailing bytes that are never read");
  f.File("samples.car", samples);
  DosPc d(f);
  Workstation ws(d.pc);
  std::size_t freeBefore = MemAvail(d.pc);

  for (const char* name : {"EXACT.CAR", "LONGER.CAR"}) {
    EXPECT_EQ(Load(ws, name), -1) << name;
    EXPECT_EQ(ws.header.Date.Text(), "05.03.98");
    EXPECT_EQ(ws.header.Name.Text(), std::string("Иванов И.И."_cp));
    EXPECT_EQ(ws.header.Doctor.Text(), std::string("Петров"_cp));
    EXPECT_EQ(ws.header.Doctor.chars[6], '#');  // filler comes along, unused
    EXPECT_EQ(ws.measurement.trace.s[1], 0);
    EXPECT_EQ(ws.measurement.trace.s[200], 199);
    EXPECT_EQ(ws.measurement.trace.s[297], 296);
  }
  EXPECT_EQ(MemAvail(d.pc), freeBefore);  // the load buffer was given back

  EXPECT_EQ(Load(ws, "SAMPLES.CAR"), -1);
  EXPECT_EQ(ws.header.Date.length, 0);
  EXPECT_EQ(ws.header.Date.Text(), "");
  std::vector<int> first(ws.measurement.trace.s.begin() + 1, ws.measurement.trace.s.begin() + 8);
  EXPECT_EQ(first, (std::vector<int>{12, -7, 5, 31, 0, 0, 0}));
  EXPECT_EQ(ws.measurement.trace.s[297], 40);
}

TEST(CardiogramFile, LengthBytesBeyondTheRecordTakeWhatItHolds) {
  FixtureDir f;
  std::string file = CarFile({}, {});
  file.replace(0, 31, Record(std::string(30, 'A'), 31, 200));
  file.replace(217, 4, Record("123", 4, 9));
  f.File("odd.car", file);
  DosPc d(f);
  Workstation ws(d.pc);
  EXPECT_EQ(Load(ws, "ODD.CAR"), -1);
  EXPECT_EQ(ws.header.Date.Text(), std::string(30, 'A'));
  EXPECT_EQ(ws.measurement.trace.s[1], 123);
}

TEST(CardiogramFile, ShortFilesStopWithError100) {
  FixtureDir f;
  std::string file = Good();
  f.File("s1404.car", file.substr(0, 1404));
  f.File("s216.car", file.substr(0, 216));
  DosPc d(f);
  Workstation ws(d.pc);
  EXPECT_EQ(Load(ws, "S1404.CAR"), 100);
  EXPECT_EQ(ws.measurement.trace.s[297], 0);  // the last sample record came short: nothing parsed
  ASSERT_FALSE(d.host.consoleLines.empty());
  EXPECT_TRUE(d.host.consoleLines.back().starts_with("Runtime error 100 at ")) << d.host.consoleLines.back();
  EXPECT_EQ(d.host.consoleLines.back().size(), std::string("Runtime error 100 at 1234:5678.").size());

  Workstation fresh(d.pc);
  EXPECT_EQ(Load(fresh, "S216.CAR"), 100);
  EXPECT_EQ(fresh.header.RecordNumber.Text(), "1234/98");  // six fields came whole, the seventh did not
  EXPECT_EQ(fresh.header.Doctor.Text(), "");
}

TEST(CardiogramFile, OpenFailureAfterTheTrialStopsWithItsNumber) {
  FixtureDir f;
  f.File("ro.car", Good(), 0444);
  DosPc d(f);
  Workstation ws(d.pc);
  EXPECT_EQ(Load(ws, "MISSING.CAR"), 2);
  EXPECT_EQ(Load(ws, "NODIR\\X.CAR"), 3);
  EXPECT_EQ(Load(ws, "RO.CAR"), 5);
}

TEST(CheckOpen, AnswersForEachPathAlone) {
  FixtureDir f;
  f.File("ok.car");
  f.File("ro.car", "x", 0444);
  f.Dir("dir");
  DosPc d(f);
  struct Case {
    const char* path;
    int failed;
  } cases[] = {{"OK.CAR", 0}, {"MISSING.CAR", 1}, {"ok.car", 0}, {"RO.CAR", 1},
               {"OK.CAR", 0}, {"NODIR\\OK.CAR", 1}, {"DIR", 1}, {"Q:\\OK.CAR", 1}};
  for (const auto& c : cases) {
    std::uint8_t failed = 7;
    CheckOpen(d.pc, c.path, failed);
    EXPECT_EQ(failed, c.failed) << c.path;
  }
  // Nothing was left open.
  std::uint16_t h = 0;
  for (int i = 0; i < kDosOpenFiles; ++i) EXPECT_EQ(DosOpen(d.pc, "OK.CAR", 0, h), 0);
}

TEST(OpenCardiogram, RefusedFileThenGoodFileThenEsc) {
  FixtureDir f;
  f.File("home/velmor");
  f.File("data/a_ro.car", CarFile({"ro"}, {}), 0444);
  f.File("data/b_good.car", CarFile({"good"}, {}));
  DosPc d(f, "home", "data");
  Workstation ws(d.pc);
  FillChooserSettings(ws.chooser);
  NoteProgramDir(ws);
  ws.header.Date.length = 3;
  ws.header.Date.chars[0] = 'o';
  ws.measurement.trace.s[5] = 55;

  // [C:..] <..> A_RO.CAR B_GOOD.CAR
  d.host.Type("MM");
  d.host.Press(13);
  EXPECT_FALSE(OpenCardiogram(ws));
  EXPECT_EQ(ws.header.Date.length, 3);
  EXPECT_EQ(ws.measurement.trace.s[5], 55);
  EXPECT_EQ(DosCurrentDir(d.pc, 2), "HOME");

  ASSERT_EQ(ChangeDir(d.pc, "C:\\DATA"), 0);
  d.host.Type("MMM");
  d.host.Press(13);
  EXPECT_TRUE(OpenCardiogram(ws));
  EXPECT_EQ(ws.header.Date.Text(), "good");
  EXPECT_EQ(ws.measurement.trace.s[5], 4);
  EXPECT_EQ(DosCurrentDir(d.pc, 2), "HOME");

  d.host.Press(27);
  EXPECT_FALSE(OpenCardiogram(ws));
  EXPECT_EQ(ws.header.Date.Text(), "good");
}
