// The pulse, the number texts, the results screen with its keys, and the
// report file: its bytes, its name, and what a failure leaves on the disk.
#include <gtest/gtest.h>

#include <string>

#include "graphics_checks.h"
#include "measure/analysis_screens.h"
#include "measure/number_text.h"
#include "measure/report_file.h"
#include "measure/results_screen.h"
#include "platform/cp866.h"
#include "platform/graphics.h"
#include "platform/text_channel.h"
#include "test_host.h"

namespace {
constexpr int kRed = 4, kGrey = 7;

TEST(NumberText, TwoDecimalsAndThePulseField) {
  const std::pair<double, const char*> decimals[] = {
      {2 / 345.0 + 0.001, "0.01"}, {-0.499, "-0.50"}, {0.001, "0.00"}, {-500 / 345.0 + 0.001, "-1.45"}, {12.345, "12.35"}};
  for (auto [value, text] : decimals) EXPECT_EQ(TwoDecimalText(value), text) << value;
  // R-R in pixels and the pulse it gives.
  const std::pair<std::int16_t, const char*> pulses[] = {{276, " 75"}, {345, " 60"}, {207, "100"}, {2, "882"}};
  for (auto [pixels, text] : pulses) {
    MeasuredValues v;
    v.PulseText = "0";
    v.DurationPixels[3] = pixels;
    v.DurationSeconds[3] = pixels / 345.0 + 0.001;
    DerivePulse(v);
    EXPECT_EQ(v.PulseText, text) << pixels;
  }
  for (std::int16_t pixels : {0, -30}) {
    MeasuredValues v;
    v.PulseText = "0";
    v.DurationPixels[3] = pixels;
    v.DurationSeconds[3] = pixels / 345.0 + 0.001;
    DerivePulse(v);
    EXPECT_EQ(v.PulseText, "0") << pixels;
  }
}

ConfirmedHeader Header(std::string record = "123") {
  return {"09:58", "05:03:1998", "Иванов И.И."_cp.data(), "муж"_cp.data(), "54", record, "Петров"_cp.data()};
}

MeasuredValues Values() {
  MeasuredValues v;
  v.DurationText = {"0.16", "0.08", "0.00", "0.80"};
  v.AmplitudeText = {"0.15", "-0.10", "1.20", "н/д"_cp.data(), "0.30"};
  v.PulseText = " 75";
  return v;
}

std::string Expected(const std::string& record, const MeasuredValues& v) {
  std::string rule;
  for (int i = 0; i < 78; ++i) rule += "═";
  std::string utf8 = rule + "\r\n" +
                     "Номер истории болезни или амбулаторной карты - " + record + "\r\n"
                     "Ф.И.О обследуемого - Иванов И.И.\r\n"
                     "Дата        - 05:03:1998\r\n"
                     "Время       - 09:58\r\n"
                     "Пол         - муж\r\n"
                     "Возраст     - 54\r\n"
                     "Ф.И.О врача - Петров\r\n"
                     "Характеристики по длительности:\r\n"
                     "P - Q     = " + v.DurationText[0] + "\r\n"
                     "Q - R - S = " + v.DurationText[1] + "\r\n"
                     "Q - T     = " + v.DurationText[2] + "\r\n"
                     "R - R     = " + v.DurationText[3] + "\r\n"
                     "Характеристики по Амплитуде:\r\n"
                     "Зубец - P = " + cp866::ToUtf8(v.AmplitudeText[0]) + "\r\n"
                     "Зубец - Q = " + cp866::ToUtf8(v.AmplitudeText[1]) + "\r\n"
                     "Зубец - R = " + cp866::ToUtf8(v.AmplitudeText[2]) + "\r\n"
                     "Зубец - S = " + cp866::ToUtf8(v.AmplitudeText[3]) + "\r\n"
                     "Зубец - T = " + cp866::ToUtf8(v.AmplitudeText[4]) + "\r\n" +
                     rule + "\r\n";
  return cp866::FromUtf8(utf8);
}

// The current directory is /home, drive C:'s root.
struct ReportPc : TestPc {
  ReportPc() {
    files.AddDir("/home");
    EXPECT_EQ(MountDrives(pc, {{{'C', "/home"}}, "/home", "/home"}), "");
  }
  // Runs WriteReport; the run-time error number it stopped with, or 0.
  int Write(const ConfirmedHeader& h, const MeasuredValues& v) {
    try {
      WriteReport(pc, h, v);
      return 0;
    } catch (const ProgramExit& e) {
      return e.code;
    }
  }
};

TEST(Report, TwentyLinesInCodePage866WithCrLfAndNothingAfter) {
  ReportPc t;
  MeasuredValues v = Values();
  ASSERT_EQ(t.Write(Header(), v), 0);
  const std::string* bytes = t.files.Bytes("/home/123.inf");
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(*bytes, Expected("123", v));
  EXPECT_EQ(std::count(bytes->begin(), bytes->end(), '\n'), 20);
  EXPECT_EQ(bytes->substr(bytes->size() - 2), "\r\n");
  EXPECT_EQ(static_cast<unsigned char>((*bytes)[0]), 205);
  EXPECT_EQ(t.files.Names("/home"), std::vector<std::string>{"123.inf"});  // no temporary file left

  // Skipped values are 0.00; a second report of the same record replaces the
  // first.
  MeasuredValues skipped;
  skipped.DurationText.fill("0.00");
  skipped.AmplitudeText.fill("0.00");
  ASSERT_EQ(t.Write(Header(), skipped), 0);
  EXPECT_EQ(*t.files.Bytes("/home/123.inf"), Expected("123", skipped));
  EXPECT_EQ(t.files.Names("/home"), std::vector<std::string>{"123.inf"});
}

TEST(Report, TheNameNeverLeadsOutOfTheCurrentDirectory) {
  const std::pair<const char*, const char*> names[] = {
      {"123", "123.inf"}, {"12/345", "12_345.inf"}, {"..\\..\\x", "______x.inf"}, {"C:AUTOEXEC", "C_AUTOEXEC.inf"},
      {"12 34.5", "12_34_5.inf"}, {"", ".inf"}};
  for (auto [record, file] : names) EXPECT_EQ(ReportFileName(record), file) << record;

  ReportPc t;
  t.files.AddDir("/home/12");
  ASSERT_EQ(t.Write(Header("12/345"), Values()), 0);
  EXPECT_NE(t.files.Bytes("/home/12_345.inf"), nullptr);
  EXPECT_TRUE(t.files.Names("/home/12").empty());
  // An empty record number gives ".inf", which is no file name: the stop of
  // a file that cannot be created.
  EXPECT_EQ(t.Write(Header(""), Values()), 3);
}

TEST(Report, AnotherRecordsReportIsNeverReplacedButAliased) {
  // "7/98", "7.98" and "7 98" all make 7_98.inf; each keeps its own file, and
  // each later report of the same number replaces its own.
  ReportPc t;
  const MeasuredValues v = Values();
  const std::pair<const char*, const char*> writes[] = {
      {"7/98", "7_98.inf"}, {"7.98", "7_98~1.inf"}, {"7 98", "7_98~2.inf"}, {"7.98", "7_98~1.inf"}, {"7/98", "7_98.inf"},
      // Names longer than DOS's, which the host keeps whole, alike.
      {"2024/0001", "2024_0001.inf"}, {"2024.0001", "2024_0001~1.inf"}, {"2024/0001", "2024_0001.inf"}};
  for (auto [record, file] : writes) {
    SCOPED_TRACE(record);
    std::string written;
    try {
      written = WriteReport(t.pc, Header(record), v);
    } catch (const ProgramExit& e) {
      FAIL() << "stopped with " << e.code;
    }
    EXPECT_EQ(written, file);
    EXPECT_EQ(*t.files.Bytes(std::string("/home/") + file), Expected(record, v));
  }
  EXPECT_EQ(t.files.Names("/home"),
            (std::vector<std::string>{"2024_0001.inf", "2024_0001~1.inf", "7_98.inf", "7_98~1.inf", "7_98~2.inf"}));

  // A file of that name that is no report at all is not replaced either.
  t.files.AddFile("/home/55.inf", "notes of my own\r\n");
  ASSERT_EQ(t.Write(Header("55"), v), 0);
  EXPECT_EQ(*t.files.Bytes("/home/55.inf"), "notes of my own\r\n");
  EXPECT_EQ(*t.files.Bytes("/home/55~1.inf"), Expected("55", v));
}

TEST(Report, AFailedRewriteLeavesThePreviousReportWhole) {
  struct Fault {
    const char* name;
    void (*set)(MemoryFiles&);
    int error;
  } faults[] = {
      {"disk full", [](MemoryFiles& f) { f.diskFree = 100; }, 101},
      {"close fails", [](MemoryFiles& f) { f.closeError = 29; }, 29},
      {"read-only report", [](MemoryFiles& f) { f.nodes["/home/123.inf"].ownerWrite = false; }, 5},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    ReportPc t;
    ASSERT_EQ(t.Write(Header(), Values()), 0);
    const std::string before = *t.files.Bytes("/home/123.inf");
    fault.set(t.files);
    MeasuredValues other = Values();
    other.DurationText[0] = "9.99";
    EXPECT_EQ(t.Write(Header(), other), fault.error);
    EXPECT_EQ(*t.files.Bytes("/home/123.inf"), before);
    EXPECT_EQ(t.files.Names("/home"), std::vector<std::string>{"123.inf"});
    char line[32];
    std::snprintf(line, sizeof line, "Runtime error %03d at ", fault.error);
    EXPECT_EQ(t.host.consoleLines.back().rfind(line, 0), 0u);
  }
}

TEST(Report, ATemporaryFileAKilledRunLeftIsPassedOver) {
  // A run killed while writing its report leaves its temporary file; the
  // next report takes another name for its own and leaves that one be (the
  // front-ends remove it when a run starts alone in the directory).
  ReportPc t;
  t.files.AddFile("/home/VELMR000.TMP", "half a rep");
  ASSERT_EQ(t.Write(Header(), Values()), 0);
  EXPECT_EQ(*t.files.Bytes("/home/123.inf"), Expected("123", Values()));
  EXPECT_EQ(t.files.Names("/home"), (std::vector<std::string>{"123.inf", "VELMR000.TMP"}));
}

struct ResultsFixture : ReportPc {
  Measurement m;
  ResultsFixture() {
    m.trace.s.fill(120);
    m.trace.s[297] = 60;
    m.values = Values();
    OpenAnalysisGraphics(pc, m);
    ClearDevice(pc);
  }
};

TEST(ShowResults, DrawsTheDataValuesAndTableThenEnterWritesAndEscLeaves) {
  ResultsFixture f;
  f.host.Press('x');
  f.host.Press(13);
  f.host.Press(13);  // any number of times, anew
  f.host.Press(27);
  TextChannel printerOut;
  ShowResults(f.pc, printerOut, nullptr, f.m, Header());
  EXPECT_FALSE(f.pc.graphics.open);
  EXPECT_EQ(*f.files.Bytes("/home/123.inf"), Expected("123", f.m.values));

  // What was drawn stays in the pixel plane.
  EXPECT_EQ(GetPixel(f.pc, 300, 100), kRed);  // the trace at 120 - 20
  EXPECT_EQ(GetPixel(f.pc, 300, 101), kGrey);
  EXPECT_TRUE(TextShown(f.pc, 65, 257, "05:03:1998", kRed));
  EXPECT_TRUE(TextShown(f.pc, 225, 257, "09:58", kRed));
  EXPECT_TRUE(TextShown(f.pc, 365, 257, "123", kRed));
  EXPECT_TRUE(TextShown(f.pc, 204, 289, "Иванов И.И."_cp, kRed));
  EXPECT_TRUE(TextShown(f.pc, 510, 289, "Петров"_cp, kRed));
  EXPECT_TRUE(TextShown(f.pc, 150, 345, "0.16 сек"_cp, kRed));
  EXPECT_TRUE(TextShown(f.pc, 150, 393, "0.80 сек"_cp, kRed));
  EXPECT_FALSE(TextShown(f.pc, 150 + 8 * 8, 393, ".", kRed));  // no point after the unit here
  EXPECT_TRUE(TextShown(f.pc, 152, 417, " 75", kRed));
  EXPECT_TRUE(TextShown(f.pc, 460, 345, "0.15 mV", kRed));
  EXPECT_TRUE(TextShown(f.pc, 460, 361, "-0.10 mV", kRed));
  EXPECT_TRUE(TextShown(f.pc, 460, 393, "н/д"_cp, kRed));
  EXPECT_FALSE(TextShown(f.pc, 460 + 8 * 4, 393, "mV", kRed));
  EXPECT_TRUE(TextShown(f.pc, 460, 417, "0.30 mV", kRed));
  EXPECT_TRUE(TextShown(f.pc, 237, 223, "Данные   обследования"_cp, kRed));
  EXPECT_TRUE(TextShown(f.pc, 0, 417, "  ПУЛЬС уд/мин │"_cp, kRed));
  EXPECT_TRUE(TextShown(f.pc, 0, 458, "  Вывод на принтер - F10  Запись на диск - Enter"_cp, kRed));
  for (const PanelRect& r : {PanelRect{10, 10, 630, 200}, {10, 210, 630, 442}, {10, 452, 630, 470}}) {
    EXPECT_EQ(GetPixel(f.pc, r.x1 - 1, r.y1 - 1), 15);
    EXPECT_EQ(GetPixel(f.pc, r.x2 + 1, r.y2 + 1), 8);
  }
}
}  // namespace
