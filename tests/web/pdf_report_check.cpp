// The desktop's checks of the PDF report (scenario/pdf_checks.h) for a PDF
// made elsewhere: the page's, in the browser test.
//   pdf_report_check PDF RESULTS-JSON CARDIOGRAM ANALYSED
// RESULTS-JSON is velmor-headless's results file of the same analysis of
// NORM75.CAR, CARDIOGRAM its DOS path as the report names it, ANALYSED the
// moment of the analysis as it gives it (or its start:
// "1998-03-05 09:58:" for any second of that minute). Prints each
// fault found on a line of its own; exit status 0 none, 1 some, 2 usage.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "scenario/pdf_checks.h"

int main(int argc, char** argv) {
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
