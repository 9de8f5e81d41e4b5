// The PDF report beside the report file, read back with poppler-utils: its
// paper, its text, the grid and calibration pulse measured on a raster, and
// what becomes of it when it cannot be written or the scale is unusable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "scenario/headless_run.h"
#include "scenario/pdf_checks.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {
using pdfcheck::Output;
using pdfcheck::PaperFaults;
using pdfcheck::Raster;

// A directory holding one cardiogram (NORM75.CAR, or it with another stored
// scale), and the key script of its whole analysis up to the report.
struct Analysis {
  fs::path dir;
  std::string keys;
  explicit Analysis(const std::string& tag, const char* scale = nullptr, const char* sample = "NORM75.CAR")
      : dir(scenario::TempDir(tag)) {
    std::string car = scenario::ReadFile(fs::path(VELMOR_SOURCE_DIR) / "samples" / sample);
    if (scale) {  // the last sample record holds the scale: a length byte and three characters
      std::string record = std::string(1, static_cast<char>(std::string(scale).size())) + scale;
      record.resize(4, ' ');
      car.replace(car.size() - 4, 4, record);
    }
    std::FILE* f = std::fopen((dir / "NORM75.CAR").c_str(), "wb");
    std::fwrite(car.data(), 1, car.size(), f);
    std::fclose(f);
    keys = Output("bash " + scenario::Quote(std::string(VELMOR_SOURCE_DIR) + "/scripts/analysis_keys.sh"));
    while (!keys.empty() && keys.back() == '\n') keys.pop_back();
  }
  scenario::Run Run(std::vector<std::string> more = {}) const {
    std::vector<std::string> a{"--drive", "C=" + dir.string(), "--home",  dir.string(),
                               "--cwd",   dir.string(),       "--clock", "1998-03-05 09:58:00",
                               "--results", (dir / "results.json").string(), "--keys", keys};
    a.insert(a.end(), more.begin(), more.end());
    return scenario::RunHeadless(a, "pdf");
  }
  // The PDF beside the report: the sample's record number 1234/98 names it
  // unless another sample is analysed.
  fs::path Pdf() const {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".pdf" && e.path().filename() != "1234_98.pdf") return e.path();
    return dir / "1234_98.pdf";
  }
  json Results() const { return json::parse(scenario::ReadFile(dir / "results.json")); }
  std::string Text() const { return Output("pdftotext -layout " + scenario::Quote(Pdf().string()) + " -"); }
  std::string Info() const { return Output("pdfinfo " + scenario::Quote(Pdf().string())); }
};

}  // namespace

TEST(PdfReport, AnA4PageWithTheReportsValuesAsSelectableText) {
  Analysis a("pdf-text");
  auto r = a.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(a.Info().find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos) << a.Info();
  const std::string info = a.Info();
  EXPECT_EQ(std::stoi(info.substr(info.find("Pages:") + 6)), 1);

  const json results = a.Results();
  const json& entry = results["analyses"][0];
  EXPECT_EQ(entry["pdf"], json({{"file", "C:\\1234_98.pdf"}}));
  // Each value as the report file gives it, with its unit; the patient data
  // of the form, Cyrillic included; QTc by the four formulas as the results
  // file has them, both figures.
  const std::string text = a.Text();
  for (const std::string& w : pdfcheck::ReportTexts(entry, "C:\\NORM75.CAR", "1998-03-05 09:58:00")) EXPECT_NE(text.find(w), std::string::npos) << w << "\n" << text;
  // Every value here lies inside its norm: none is marked.
  EXPECT_EQ(text.find("*"), std::string::npos) << text;

  // Nothing beside the report but its PDF: no temporary file left.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(a.dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1234_98.inf", "1234_98.pdf", "NORM75.CAR", "results.json"}));

  // Letter paper on request, and none at all with --no-pdf.
  fs::remove(a.Pdf());
  ASSERT_EQ(a.Run({"--paper", "letter"}).exitCode, 0);
  EXPECT_NE(a.Info().find("Page size:       612 x 792 pts (letter)"), std::string::npos) << a.Info();
  fs::remove(a.Pdf());
  ASSERT_EQ(a.Run({"--no-pdf"}).exitCode, 0);
  EXPECT_FALSE(fs::exists(a.Pdf()));
  EXPECT_TRUE(fs::exists(a.dir / "1234_98.inf"));
  EXPECT_FALSE(a.Results()["analyses"][0].contains("pdf"));

  // Printing reports wants a CUPS printer and the PDF: refused at start.
  for (const auto& more : std::vector<std::vector<std::string>>{
           {"--print-reports"}, {"--print-reports", "--no-pdf", "--printer", "cups:office"}}) {
    const auto refused = a.Run(more);
    EXPECT_EQ(refused.exitCode, 2) << more.size();
    EXPECT_NE(refused.err.find("--print-reports"), std::string::npos) << refused.err;
  }
}

TEST(PdfReport, TheGridIsMillimetresAndThePulseOneMillivoltAt254Dpi) {
  Analysis a("pdf-grid");
  ASSERT_EQ(a.Run().exitCode, 0);
  // At 254 dpi a millimetre is 10 pixels.
  const Raster page = pdfcheck::Render(a.Pdf().string(), 254);
  ASSERT_GT(page.width, 0);

  // The strip: the box of the grid's colour; its lines 1 mm apart, each one
  // and over the whole strip. The calibration pulse stands 5 mm into the
  // strip, 5 mm wide, on a lead-in at the baseline: its top, down its
  // middle, lies 10 mm above the lead-in 2 mm before it.
  const pdfcheck::PaperFigures paper = pdfcheck::MeasurePaper(page, 75, 30);
  ASSERT_GT(paper.right - paper.left, 400);
  ASSERT_GT(paper.bottom - paper.top, 200);
  EXPECT_EQ(PaperFaults(paper, 21), std::vector<std::string>{});
}

TEST(PdfReport, AnUnusableScaleDrawsAtTheDefaultGainWithTheGainUnknown) {
  for (const char* scale : {"0", "-5", "1"}) {
    Analysis a("pdf-scale", scale);
    auto r = a.Run();
    ASSERT_EQ(r.exitCode, 0) << scale << r.err;
    const std::string text = a.Text();
    EXPECT_NE(text.find("Усиление неизвестно"), std::string::npos) << scale << "\n" << text;
    EXPECT_EQ(text.find("Калибровочный импульс"), std::string::npos) << scale;
    EXPECT_EQ(text.find("*"), std::string::npos) << scale;
  }
}

TEST(PdfReport, AValueOutsideItsNormIsMarked) {
  // The same marks on the fast strip find a T wave of 0.03 mV, under its
  // 0.2 - 0.6; the rest lie inside their norms.
  Analysis a("pdf-norm", nullptr, "TACHY130.CAR");
  ASSERT_EQ(a.Run().exitCode, 0);
  const std::string text = a.Text();
  EXPECT_NE(text.find("0.03 мВ *"), std::string::npos) << text;
  EXPECT_NE(text.find("* вне нормы"), std::string::npos) << text;
  EXPECT_EQ(text.find("0.10 мВ *"), std::string::npos) << text;
}

TEST(PdfReport, APdfThatCannotBeWrittenLeavesNothingAndTheReportStands) {
  Analysis a("pdf-blocked");
  // A directory where the PDF would go: the report is written, the PDF not.
  fs::create_directory(a.Pdf());
  auto r = a.Run();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(a.dir / "1234_98.inf"));
  EXPECT_TRUE(fs::is_directory(a.Pdf()));
  EXPECT_NE(r.err.find("the PDF report C:\\1234_98.pdf was not written"), std::string::npos) << r.err;
  const json pdf = a.Results()["analyses"][0]["pdf"];
  EXPECT_TRUE(pdf["file"].is_null());
  EXPECT_TRUE(pdf["error"].is_string()) << pdf;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(a.dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1234_98.inf", "1234_98.pdf", "NORM75.CAR", "results.json"}));
}

// A PDF replaces only a PDF this program wrote for the same record number;
// anything else under its name (the user's own file, another record's PDF)
// stays, and the PDF takes the next free alias, said on stderr, in the
// results file and in the readout.
TEST(PdfReport, APdfReplacesOnlyItsOwnRecordsPdf) {
  Analysis a("pdf-alias");
  ASSERT_EQ(a.Run().exitCode, 0);
  const std::string ours = scenario::ReadFile(a.dir / "1234_98.pdf");
  // The same PDF made for 1235/98: its keywords name that number.
  std::string another = ours;
  const std::string mark = "VelmorRecordNumber=hex:313233342F3938";  // 1234/98
  const auto at = another.find(mark);
  ASSERT_NE(at, std::string::npos) << "the PDF does not name its record number";
  another.replace(at + mark.size() - 7, 1, "5");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> before;  // the files under the names, first
    std::string written;                                        // where the PDF goes
  };
  const std::vector<Case> cases = {
      {"this record's own PDF", {{"1234_98.pdf", ours}}, "1234_98.pdf"},
      {"the user's own file", {{"1234_98.pdf", "my notes"}}, "1234_98~1.pdf"},
      {"another record's PDF", {{"1234_98.pdf", another}}, "1234_98~1.pdf"},
      {"the user's file and another record's PDF under the alias", {{"1234_98.pdf", "%PDF-1.5 mine"}, {"1234_98~1.pdf", another}}, "1234_98~2.pdf"},
      {"this record's PDF under the alias", {{"1234_98.pdf", "my notes"}, {"1234_98~1.pdf", ours}}, "1234_98~1.pdf"},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(a.dir))
      if (e.path().extension() == ".pdf") fs::remove(e.path());
    for (const auto& [name, bytes] : c.before) {
      std::FILE* f = std::fopen((a.dir / name).c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    const fs::path readout = a.dir / "readout.jsonl";
    auto r = a.Run({"--readout", readout.string()});
    ASSERT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
    // What was there and is not this record's PDF stands as it was.
    for (const auto& [name, bytes] : c.before)
      if (name != c.written) {
        EXPECT_TRUE(scenario::ReadFile(a.dir / name) == bytes) << c.what << ": " << name;
      }
    const std::string pdf = scenario::ReadFile(a.dir / c.written);
    EXPECT_TRUE(pdf.starts_with("%PDF-") && pdf.find(mark) != std::string::npos) << c.what;
    const json entry = a.Results()["analyses"][0]["pdf"];
    EXPECT_EQ(entry["file"], "C:\\" + c.written) << c.what;
    const std::string line = scenario::ReadFile(readout);
    if (c.written == "1234_98.pdf") {
      EXPECT_EQ(r.err, "") << c.what;
      EXPECT_FALSE(entry.contains("displaced")) << c.what;
      continue;
    }
    EXPECT_EQ(entry["displaced"], "C:\\1234_98.pdf") << c.what;
    EXPECT_NE(r.err.find("PDF report written as C:\\" + c.written + ": C:\\1234_98.pdf is not this program's PDF"),
              std::string::npos)
        << c.what << ": " << r.err;
    EXPECT_NE(line.find("its PDF as " + c.written + " (1234_98.pdf is not"), std::string::npos) << c.what << ": " << line;
  }
}

// A strip of a record of more than one lead analysed to its report: the
// PDF gains a last page, A4 landscape, of the record's leads over the 10 s
// about the strip, held to the first page's checks: a 1 mm grid and a 1 mV
// pulse 10 mm high at 254 dpi; the patient line, the measured lead and the
// strip's span on it. Record 100 (two leads, each over 10 s), and a 12-lead
// record of its first two minutes (its two leads six times over: the
// standard page with a rhythm strip).
TEST(PdfReport, AStripOfARecordOfSeveralLeadsGainsALandscapePageOfItsLeads) {
  struct Case {
    const char* record;
    const char* reportName;
    std::vector<const char*> texts;
    std::vector<const char*> rows;
  };
  const std::vector<Case> cases = {
      {"100", "100.pdf", {"Учетный номер 100", "Измеряемое отведение MLII, участок 60.00 - 61.72 с", "MLII", "V5"}, {"MLII", "V5"}},
      {"ecg", "ecg.pdf", {"Учетный номер ecg", "Измеряемое отведение aVF, участок 10.00 - 11.72 с", "aVR", "aVL", "V1", "V6"},
       {"I aVR V1 V4", "II aVL V2 V5", "III aVF V3 V6", "II", "aVF"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    const fs::path dir = scenario::TempDir("pdf-leads");
    fs::create_directories(dir / "rec");
    fs::create_directories(dir / "home");
    const std::string from = VELMOR_RECORD_100;
    if (std::string(c.record) == "100") {
      for (const char* ext : {".hea", ".dat", ".atr"})
        fs::copy_file(from + ext, dir / "rec" / ("100" + std::string(ext)));
    } else {
      const std::string minutes = scenario::ReadFile(from + ".dat").substr(0, 360 * 120 * 3);
      const char* names[] = {"I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"};
      std::string header = "ecg 12 360 43200\n";
      for (int k = 0; k < 6; ++k) {
        const std::string file = "p" + std::to_string(k) + ".dat";
        std::ofstream(dir / "rec" / file, std::ios::binary) << minutes;
        header += file + " 212 200 11 1024 995 0 0 " + names[2 * k] + "\n";
        header += file + " 212 200 11 1024 1011 0 0 " + names[2 * k + 1] + "\n";
      }
      std::ofstream(dir / "rec" / "ecg.hea") << header;
      fs::copy_file(from + ".atr", dir / "rec" / "ecg.atr");
    }
    // Into the record, its first lead folder, the folders that lead to a
    // strip 60 s in (10 s in the two minutes, which have no minute folders);
    // the form as it stands, every mark at a Space, the report written.
    std::string keys = "{Down}{Enter}{Right}{Right}{Enter}{Right}{Right}{Enter}{Right}{Right}{Right}{Enter}"
                       "{Right}{Right}{Enter}{Right}{Right}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
    for (int i = 0; i < 9; ++i) keys += "{Space}N{Space}K";
    keys += "{Space}{Enter}{Esc}{Esc}";
    auto r = scenario::RunHeadless({"--drive", "C=" + dir.string(), "--home", (dir / "home").string(), "--cwd",
                                    (dir / "rec").string(),
                                    "--clock", "1998-03-05 09:58:00", "--keys", keys},
                                   "pdf");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const fs::path pdf = dir / "home" / c.reportName;
    const std::string info = Output("pdfinfo " + scenario::Quote(pdf.string()));
    ASSERT_NE(info.find("Pages:"), std::string::npos) << info;
    const int pages = std::stoi(info.substr(info.find("Pages:") + 6));
    ASSERT_GE(pages, 2) << info;
    const std::string last = std::to_string(pages);
    const std::string sizes = Output("pdfinfo -f 1 -l " + last + " " + scenario::Quote(pdf.string()));
    EXPECT_NE(sizes.find("Page    1 size:  595.276 x 841.89 pts (A4)"), std::string::npos) << sizes;
    EXPECT_NE(sizes.find("Page    " + last + " size:  841.89 x 595.276 pts (A4)"), std::string::npos) << sizes;
    const std::string text =
        Output("pdftotext -layout -f " + last + " -l " + last + " " + scenario::Quote(pdf.string()) + " -");
    std::vector<const char*> texts = c.texts;
    texts.insert(texts.end(), {"Скорость 25 мм/с", "Усиление 10 мм/мВ"});
    for (const char* w : texts) EXPECT_NE(text.find(w), std::string::npos) << w << "\n" << text;
    // The rows of leads, each as one line of names.
    std::vector<std::string> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string names, w;
      while (words >> w) names += (names.empty() ? "" : " ") + w;
      rows.push_back(names);
    }
    for (const char* row : c.rows) EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row << "\n" << text;

    // At 254 dpi a millimetre is 10 pixels.
    const Raster page = pdfcheck::Render(pdf.string(), 254, pages);
    ASSERT_GT(page.width, 0);
    EXPECT_GT(page.width, page.height);
    // The first row's pulse rises 3 mm into the grid, 5 mm wide, from a
    // lead-in on the baseline: its top, down its middle, lies 10 mm above
    // the lead-in 2 mm into the grid.
    const pdfcheck::PaperFigures paper = pdfcheck::MeasurePaper(page, 55, 20, 400);
    ASSERT_GT(paper.right - paper.left, 2500);  // 10 mm of pulses and 250 mm of 10 s
    ASSERT_GT(paper.bottom - paper.top, 500);
    EXPECT_EQ(PaperFaults(paper, 51), std::vector<std::string>{});
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
}
