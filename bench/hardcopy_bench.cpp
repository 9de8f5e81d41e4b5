// Times F10 on the results screen: a full-screen hardcopy through the BIOS
// printer service into the default spool file, with the picture of the
// printout written beside it, and the same into a plain file (--printer).
// Each time runs from the program reading F10 to its next key question.
//   hardcopy_bench DIR [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/printing/file_printer.h"
#include "host/common/host_options.h"
#include "print/printer_out.h"
#include "results_stopwatch.h"

namespace {
bench::Figures PrintRuns(HostPrinter& printer, int runs) {
  bench::StopwatchHost host(KeyEvent{KeyEvent::Kind::Raw, key::kF10}, runs);
  Pc pc({host, nullptr, &printer});
  TextChannel printerOut;
  BindPrinter(pc, printerOut, 1);
  return bench::TimeKeys(pc, host, printerOut);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: hardcopy_bench DIR [RUNS]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
  HostOptions spool;
  spool.home = dir;
  bench::Figures withPicture, plain;
  {
    auto printer = MakeHostPrinter(spool);
    withPicture = PrintRuns(*printer, runs);
  }
  HostOptions file;
  file.printer = (dir / "plain.prn").string();
  {
    auto printer = MakeHostPrinter(file);
    plain = PrintRuns(*printer, runs);
  }
  const auto spoolBytes = std::filesystem::file_size(dir / kSpoolFileName);
  const auto pictureBytes = std::filesystem::file_size(dir / (std::string(kPictureStem) + "-0001.png"));
  std::printf("full-screen hardcopy of the results screen, %d runs each:\n", runs);
  std::printf("  to the spool file with its picture: median %.2f ms (max %.2f) (target: under 20 ms)\n",
              withPicture.median, withPicture.max);
  std::printf("  to a plain file (--printer):        median %.2f ms (max %.2f)\n", plain.median, plain.max);
  std::printf("  %ju bytes to the printer per printout; picture %ju bytes\n",
              static_cast<std::uintmax_t>(spoolBytes / static_cast<unsigned>(runs)),
              static_cast<std::uintmax_t>(pictureBytes));
  return 0;
}
