// Times the report key on the results screen with the PDF report kept
// beside the report file: from the program reading Enter to its next key
// question, the report and its PDF written in between; and the PDF's size.
//   pdf_bench DIR [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/common/analysis_fanout.h"
#include "host/printing/host_outputs.h"
#include "host/common/posix_files.h"
#include "results_stopwatch.h"

namespace {
bench::Figures ReportRuns(const std::filesystem::path& dir, int runs, bool pdf) {
  HostOptions options;
  options.drives.push_back({'C', dir.string()});
  options.home = options.cwd = dir.string();
  options.pdf = pdf;
  bench::StopwatchHost host(KeyEvent{KeyEvent::Kind::Char, key::kEnter}, runs);
  PosixFiles files;
  std::unique_ptr<PdfReportWriter> writer = MakePdfReports(options);
  AnalysisFanout analyses;
  if (writer) analyses.Add(*writer);
  Pc pc({host, &files, nullptr});
  if (std::string fault = MountHostDrives(pc, options); !fault.empty()) {
    std::fprintf(stderr, "pdf_bench: %s\n", fault.c_str());
    std::exit(1);
  }
  TextChannel printerOut;  // F10 is never given
  return bench::TimeKeys(pc, host, printerOut, &analyses);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pdf_bench DIR [RUNS]\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::absolute(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
  const bench::Figures without = ReportRuns(dir, runs, false);
  const bench::Figures with = ReportRuns(dir, runs, true);
  const auto pdfBytes = std::filesystem::file_size(dir / "1234_98.pdf");
  std::printf("Enter on the results screen, %d runs each:\n", runs);
  std::printf("  report and its PDF report: median %.2f ms (max %.2f) (target: at most 30 ms)\n", with.median, with.max);
  std::printf("  report alone (--no-pdf):   median %.2f ms (max %.2f)\n", without.median, without.max);
  std::printf("  PDF report %ju bytes (target: at most 150 KB)\n", static_cast<std::uintmax_t>(pdfBytes));
  return 0;
}
