// The desktop's checks of the PDF report (scenario/pdf_checks.h) for a PDF
// made elsewhere: the page's, in the browser test.
//   pdf_report_check PDF RESULTS-JSON CARDIOGRAM ANALYSED
// RESULTS-JSON is velmor-headless's results file of the same analysis of
// NORM75.CAR, CARDIOGRAM its DOS path as the report names it, ANALYSED the
// moment of the analysis as it gives it (or its start:
// "1998-03-05 09:58:" for any second of that minute).
//   pdf_report_check --leads PDF
// checks the page of a record's leads, its last. Prints each
// fault found on a line of its own; exit status 0 none, 1 some, 2 usage.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "host/pdf/pdf_report.h"
#include "scenario/pdf_checks.h"

namespace {
// The last page of a record's report: its leads on landscape A4, a 1 mm
// grid and the first row's pulse 10 mm high, as the desktop's test of that
// page measures it.
int CheckLeads(const std::string& pdf) {
  std::vector<std::string> faults;
  const std::string info = pdfcheck::Output("pdfinfo " + pdfcheck::Quote(pdf));
  const std::size_t at = info.find("Pages:");
  const int pages = at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
  const std::string last = std::to_string(pages);
  const std::string sizes = pdfcheck::Output("pdfinfo -f " + last + " -l " + last + " " + pdfcheck::Quote(pdf));
  if (pages < 2 || sizes.find(" size:  841.89 x 595.276 pts (A4)") == std::string::npos)
    faults.push_back("no landscape A4 page of leads last: " + sizes);
  const pdfcheck::Raster page = pdfcheck::Render(pdf, 254, pages);
  const pdfcheck::PaperFigures paper = pdfcheck::MeasurePaper(page, 55, 20, 400);
  if (paper.right - paper.left <= 2500 || paper.bottom - paper.top <= 500) faults.push_back("no leads' paper");
  else
    for (const std::string& f : pdfcheck::PaperFaults(paper, 51)) faults.push_back(f);
  for (const std::string& f : faults) std::printf("%s\n", f.c_str());
  return faults.empty() ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--leads") return CheckLeads(argv[2]);
  if (argc != 5) {
    std::fprintf(stderr, "usage: pdf_report_check PDF RESULTS-JSON CARDIOGRAM ANALYSED\n");
    return 2;
  }
  const std::string pdf = argv[1];
  std::ifstream in(argv[2]);
  const nlohmann::json results = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
  if (results.is_discarded() || !results.contains("analyses") || results["analyses"].empty()) {
    std::fprintf(stderr, "pdf_report_check: %s holds no analysis\n", argv[2]);
    return 2;
  }
  std::vector<std::string> faults;
  const std::string info = pdfcheck::Output("pdfinfo " + pdfcheck::Quote(pdf));
  if (info.find("Page size:       595.276 x 841.89 pts (A4)") == std::string::npos) faults.push_back("not an A4 page: " + info);
  // Known by the writer's own rule as this record's PDF, which it may
  // replace when the report is written again.
  std::ifstream bytes(pdf, std::ios::binary);
  if (!IsPdfReportOf(std::string(std::istreambuf_iterator<char>(bytes), {}), "1234/98"))
    faults.push_back("not known as a PDF report of 1234/98 by its keywords");
  const std::string text = pdfcheck::Output("pdftotext -layout " + pdfcheck::Quote(pdf) + " -");
  for (const std::string& w : pdfcheck::ReportTexts(results["analyses"][0], argv[3], argv[4]))
    if (text.find(w) == std::string::npos) faults.push_back("the text lacks \"" + w + "\"");
  if (text.find('*') != std::string::npos) faults.push_back("a value is marked outside its norm");
  const pdfcheck::Raster page = pdfcheck::Render(pdf, 254);
  const pdfcheck::PaperFigures paper = pdfcheck::MeasurePaper(page, 75, 30);
  if (paper.right - paper.left <= 400 || paper.bottom - paper.top <= 200) faults.push_back("no strip of grid paper");
  else
    for (const std::string& f : pdfcheck::PaperFaults(paper, 21)) faults.push_back(f);
  for (const std::string& f : faults) std::printf("%s\n", f.c_str());
  return faults.empty() ? 0 : 1;
}
