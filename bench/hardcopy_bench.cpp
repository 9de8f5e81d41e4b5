// Times F10 on the results screen: a full-screen hardcopy through the BIOS
// printer service into the default spool file, with the picture of the
// printout written beside it, and the same into a plain file (--printer).
// Each time runs from the program reading F10 to its next key question.
//   hardcopy_bench DIR [RUNS]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/common/file_printer.h"
#include "host/common/host_options.h"
#include "measure/results_screen.h"
#include "platform/graphics.h"
#include "platform/key_codes.h"
#include "platform/pc.h"
#include "print/printer_out.h"

namespace {
using Clock = std::chrono::steady_clock;

// Gives F10 `runs` times, then Esc, and notes when each key is asked for.
class StopwatchHost : public HostPort {
 public:
  explicit StopwatchHost(int runs) : left(runs) {}
  int left;
  std::vector<Clock::time_point> asked;
  void Present(const Display&) override {}
  std::optional<KeyEvent> PollKey() override {
    asked.push_back(Clock::now());
    if (left-- > 0) return KeyEvent{KeyEvent::Kind::Raw, key::kF10};
    return KeyEvent{KeyEvent::Kind::Char, key::kEsc};
  }
  int WaitForKey() override { return 0; }
  int Delay(std::uint32_t) override { return 0; }
  LocalTime Now() override { return {}; }
  void ConsoleLine(std::string_view) override {}
  ProcessorInfo Processor() override { return {"bench", 1}; }
};

struct Figures {
  double median = 0, max = 0;
};

Figures PrintRuns(HostPrinter& printer, int runs) {
  StopwatchHost host(runs);
  Pc pc({host, nullptr, &printer});
  BindPrinter(pc, 1);
  Measurement m;
  for (int i = 1; i <= 296; ++i)
    m.trace.s[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(120 + 50 * std::sin(i / 9.0) * (i % 74 < 10 ? 1.5 : 0.3));
  m.trace.s[297] = 60;
  for (auto& t : m.values.DurationText) t = "0.12";
  for (auto& t : m.values.AmplitudeText) t = "1.05";
  m.values.PulseText = " 75";
  ConfirmedHeader h{"10:15", "05:03:1998", std::string("Петров П.П."_cp), std::string("м"_cp), "54", "1234/98",
                    std::string("Сидоров"_cp)};
  GraphOpen(pc);
  ShowResults(pc, m, h);
  std::vector<double> ms;
  // Poll 0 gives the first F10; each later poll ends one printout (the
  // last one gives Esc).
  for (std::size_t i = 1; i < host.asked.size(); ++i)
    ms.push_back(std::chrono::duration<double, std::milli>(host.asked[i] - host.asked[i - 1]).count());
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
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
  Figures withPicture, plain;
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
