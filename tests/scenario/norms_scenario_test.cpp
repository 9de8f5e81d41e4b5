// A strip with an inverted T, a deep S, a wide QRS and a long Q-T, and the
// same beat drawn normal: what the PDF report (read back with pdftotext),
// the results file and the readout say of their norms, and that every word
// of the PDF lies inside its margins, long texts included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "formats/cardiogram_writer.h"
#include "platform/cp866.h"
#include "scenario/headless_run.h"
#include "scenario/pdf_checks.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {
using pdfcheck::Output;

std::string Spaces(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "{Space}";
  return s;
}
// Marks on samples a and b: the cursor's first Space stands on sample 5.
std::string Measure(int a, int b) { return Spaces(a - 4) + "N" + Spaces(b - a) + "K"; }

// Two beats at 40 px/mV on the isoline row 128, R at samples 50 and 195
// (R-R 0.84 s): P 0.15 mV at 22, Q -0.10 at 42, R 1.20 at 50; S and T as
// given, S at 58 and T at 110.
SampleTrace Beats(double s, double t) {
  struct Wave {
    double mv, at, width;
  };
  const Wave waves[] = {{0.15, 22, 3}, {-0.10, 42, 1.5}, {1.20, 50, 2}, {s, 58, 2}, {t, 110, 7}};
  SampleTrace trace;
  for (int i = 1; i <= 296; ++i) {
    double mv = 0;
    for (double beat : {0.0, 145.0})
      for (const Wave& w : waves) mv += w.mv * std::exp(-std::pow((i - w.at - beat) / w.width, 2) / 2);
    trace.s[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(128 - std::lround(mv * 40));
  }
  trace.s[297] = 40;
  return trace;
}

struct Case {
  fs::path dir;
  json results;
  std::string pdfText, readout;
  fs::path pdf;
};

// The strip analysed by the keys, from the main menu to the report and out.
Case RunKeys(const std::string& tag, const SampleTrace& trace, const std::string& keys, const std::string& record) {
  Case c;
  c.dir = scenario::TempDir(tag);
  const std::string car = CardiogramBytes(
      MakePatientHeader("05.03.98", "10:15", "Петрова Анна Сергеевна"_cp, "жен"_cp, "61", cp866::FromUtf8(record),
                        "Соколов В.Н."_cp),
      trace);
  std::FILE* f = std::fopen((c.dir / "STRIP.CAR").c_str(), "wb");
  std::fwrite(car.data(), 1, car.size(), f);
  std::fclose(f);
  const auto run = scenario::RunHeadless({"--drive", "C=" + c.dir.string(), "--home", c.dir.string(), "--cwd",
                                          c.dir.string(), "--clock", "1998-03-05 09:58:00", "--results",
                                          (c.dir / "results.json").string(), "--readout",
                                          (c.dir / "readout.jsonl").string(), "--keys", keys},
                                         tag);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  c.results = json::parse(scenario::ReadFile(c.dir / "results.json"))["analyses"][0];
  for (const auto& e : fs::directory_iterator(c.dir))
    if (e.path().extension() == ".pdf") c.pdf = e.path();
  c.pdfText = Output("pdftotext -layout " + scenario::Quote(c.pdf.string()) + " -");
  c.readout = scenario::ReadFile(c.dir / "readout.jsonl");
  return c;
}

// The whole analysis of the strip: the form as stored (name typed in when
// given), the intervals P-Q, QRS, Q-T, R-R with QRS ending at qrsEnd and Q-T
// at qtEnd, the five waves from the isoline at sample 5 (tWave, when given,
// the keys of the T wave's), the report.
Case Analyse(const std::string& tag, const SampleTrace& trace, int qrsEnd, int qtEnd, const std::string& name = "",
             const std::string& record = "4711/98", const std::string& tWave = "") {
  std::string keys = "{Down}{Enter}{Right}{Enter}{Enter}{Enter}" + name + "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
  keys += Measure(15, 38) + Measure(38, qrsEnd) + Measure(38, qtEnd) + Measure(50, 195) + "{Space}";
  for (int wave : {22, 42, 50, 58}) keys += Measure(5, wave);
  keys += tWave.empty() ? Measure(5, 110) : tWave;
  keys += "{Space}{Enter}{Esc}{Esc}";
  return RunKeys(tag, trace, keys, record);
}

// Every word pdftotext -bbox finds, with its box in points, and the page's size.
struct Word {
  double xMin, yMin, xMax, yMax;
  std::string text;
};
std::vector<Word> Words(const fs::path& pdf, double& width, double& height) {
  const std::string html = Output("pdftotext -bbox " + scenario::Quote(pdf.string()) + " -");
  std::smatch m;
  if (std::regex_search(html, m, std::regex(R"re(<page width="([\d.]+)" height="([\d.]+)">)re")))
    width = std::stod(m[1]), height = std::stod(m[2]);
  std::vector<Word> words;
  const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
  return words;
}

void ExpectInsideMargins(const fs::path& pdf, int pages = 1) {
  constexpr double kMargin = 15 * 72 / 25.4;
  double width = 0, height = 0;
  const std::vector<Word> words = Words(pdf, width, height);
  ASSERT_GT(words.size(), 100u);
  EXPECT_EQ(Output("pdftotext -bbox " + scenario::Quote(pdf.string()) + " - | grep -c '<page '"),
            std::to_string(pages) + "\n");
  ASSERT_GT(width, 500);
  for (const Word& w : words) {
    EXPECT_GE(w.xMin, kMargin - 0.5) << w.text;
    EXPECT_LE(w.xMax, width - kMargin + 0.5) << w.text;
    EXPECT_GE(w.yMin, kMargin - 0.5) << w.text;
    EXPECT_LE(w.yMax, height - kMargin + 0.5) << w.text;
  }
}

const json& Named(const json& list, const std::string& name) {
  for (const json& e : list)
    if (e["name"] == name) return e;
  static const json none;
  return none;
}
}  // namespace

TEST(Norms, AnAbnormalStripIsMarkedWithItsReasonsAndANormalOneNot) {
  const Case bad = Analyse("norms-bad", Beats(-1.0, -0.30), 62, 128);
  // The results file: each value with its judgement and reason.
  struct Expected {
    const char* list;
    const char* name;
    bool outside;
    const char* why;  // a part of the reason
  };
  const Expected expected[] = {
      {"intervals", "P-Q", false, "within"},
      {"intervals", "QRS", true, "wider than 0.10 s"},
      {"intervals", "Q-T", true, "prolonged: from 460 ms for women"},
      {"intervals", "R-R", false, "within 40-80"},
      {"amplitudes", "P", false, "within"},
      {"amplitudes", "Q", false, "within"},
      {"amplitudes", "R", false, "within"},
      {"amplitudes", "S", true, "deeper than 0.60 mV"},
      {"amplitudes", "T", true, "inverted"},
  };
  for (const Expected& e : expected) {
    const json& v = Named(bad.results[e.list], e.name);
    EXPECT_EQ(v["out_of_norm"], e.outside) << e.name << " " << v;
    EXPECT_NE(v["why"].get<std::string>().find(e.why), std::string::npos) << e.name << " " << v;
  }
  EXPECT_EQ(bad.results["pulse"]["out_of_norm"], false);
  EXPECT_EQ(bad.results["qtc_norm"]["out_of_norm"], true) << bad.results["qtc_norm"];
  EXPECT_NEAR(bad.results["qtc_norm"]["bazett_ms"].get<double>(), 569.1, 0.05);

  // The PDF: the four values starred, each reason under the table, QTc
  // judged for a woman, and the source of its limits.
  for (const char* w : {"0.14 с *", "0.52 с *", "-1.00 мВ *", "-0.30 мВ *", "* вне нормы", "QRS 0.14 с — шире 0,1 с",
                        "Зубец S -1.00 мВ — глубже 0,6 мВ", "Зубец T -0.30 мВ — инвертирован",
                        "QTc 569.1 мс удлинён (от 460 мс у женщин)", "AHA/ACCF/HRS"})
    EXPECT_NE(bad.pdfText.find(w), std::string::npos) << w << "\n" << bad.pdfText;
  EXPECT_EQ(bad.pdfText.find("0.13 с *"), std::string::npos);
  EXPECT_EQ(bad.pdfText.find("1.20 мВ *"), std::string::npos);

  // The readout: said as each value is stored, and all together on the
  // results screen.
  for (const char* w : {"QRS 0.14 s: wider than 0.10 s", "T -0.30 mV: inverted",
                        "OUTSIDE THE NORM: QRS 0.14 s: wider than 0.10 s; Q-T 0.52 s: QTc 569.1 ms (Bazett) is "
                        "prolonged: from 460 ms for women; S -1.00 mV: deeper than 0.60 mV; T -0.30 mV: inverted"})
    EXPECT_NE(bad.readout.find(w), std::string::npos) << w << "\n" << bad.readout;
  ExpectInsideMargins(bad.pdf);

  // The same beat with an upright T, a small S and normal intervals.
  const Case good = Analyse("norms-good", Beats(-0.30, 0.30), 52, 100);
  for (const char* list : {"intervals", "amplitudes"})
    for (const json& v : good.results[list]) EXPECT_EQ(v["out_of_norm"], false) << v;
  EXPECT_EQ(good.results["qtc_norm"]["out_of_norm"], false) << good.results["qtc_norm"];
  EXPECT_EQ(good.pdfText.find("*"), std::string::npos) << good.pdfText;
  EXPECT_EQ(good.readout.find("OUTSIDE THE NORM"), std::string::npos);
  EXPECT_EQ(good.readout.find("Outside the norm"), std::string::npos);
  // The cursor's level: from the strip's middle row until an isoline is marked.
  EXPECT_NE(good.readout.find("mV from the strip's middle row"), std::string::npos);
  EXPECT_NE(good.readout.find("mV from the isoline"), std::string::npos);
  EXPECT_EQ(good.readout.find("from the baseline"), std::string::npos);
  ExpectInsideMargins(good.pdf);
}

TEST(Norms, AValueWithAWarningIsNotMeasuredAndTheWarningIsInThePdf) {
  // The inverted T's isoline marked with no Space before it: outside the trace.
  const Case c = Analyse("norms-flagged", Beats(-1.0, -0.30), 62, 128, "", "4711/98", "N" + Spaces(106) + "K");
  const json& t = Named(c.results["amplitudes"], "T");
  EXPECT_TRUE(t["out_of_norm"].is_null()) << t;
  EXPECT_EQ(t["why"].get<std::string>().rfind("not measured: T: the isoline is at column 0", 0), 0u) << t;
  EXPECT_EQ(Named(c.results["amplitudes"], "S")["out_of_norm"], true);
  for (const char* w : {"Зубец T        не измерено", "Предупреждения", "T: изолиния в столбце 0, вне кривой"})
    EXPECT_NE(c.pdfText.find(w), std::string::npos) << w << "\n" << c.pdfText;
  EXPECT_EQ(c.pdfText.find("инвертирован"), std::string::npos) << c.pdfText;
  EXPECT_EQ(c.readout.find("T -0.30 mV: inverted"), std::string::npos);
  ExpectInsideMargins(c.pdf);
}

TEST(Norms, LongTextsWrapInsideTheMarginsOfThePage) {
  // A long typed name with a word longer than a line, and a long record
  // number in the file's own header: the source line runs far past a line.
  const std::string name = "Константинопольская-Белозерская-Рождественская Анастасия-Александра Феодосиевна " +
                           std::string(90, 'W');
  const Case c = Analyse("norms-wrap", Beats(-0.30, 0.30), 52, 100, name, "ШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШ");
  EXPECT_NE(c.pdfText.find("Константинопольская"), std::string::npos) << c.pdfText;
  ExpectInsideMargins(c.pdf);
}

TEST(Norms, APageTooFullGoesOnToASecondOneInsideItsMargins) {
  // Five fields typed to the line's full 126 characters, and every mark
  // taken before any Space: 9 warnings.
  const std::string field = [] {
    std::string f;
    for (int i = 0; i < 126; ++i) f += i % 9 == 8 ? " " : "Ш";
    return f;
  }();
  std::string keys = "{Down}{Enter}{Right}{Enter}{Enter}{Enter}";
  for (int i = 0; i < 5; ++i) keys += field + "{Enter}";
  keys += "{Enter}";
  for (int i = 0; i < 9; ++i) keys += std::string("n{Space}K") + (i == 3 ? "{Space}" : "");
  keys += "{Space}{Enter}{Esc}{Esc}";
  const Case c = RunKeys("norms-full", Beats(-0.30, 0.30), keys, "4711/98");
  EXPECT_EQ(c.results["warnings"].size(), 9u);
  EXPECT_NE(c.pdfText.find("R-R: отметка начала в столбце 0"), std::string::npos) << c.pdfText;
  ExpectInsideMargins(c.pdf, 2);
}
