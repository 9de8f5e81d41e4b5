// Times replay passes in real time: the replay of a loaded trace runs on the
// headless host with real-time delays, and each pass is measured from its
// first wait (or the key test that ended the pass before) to the key test
// that ends it. The pass cannot be cut short, so those key tests are the
// only times the replay asks the keyboard anything.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "host/headless/headless_host.h"
#include "measure/trace_plot.h"
#include "platform/graphics.h"
#include "platform/pc.h"
#include "shell/start_replay.h"
#include "shell/workstation.h"

namespace {
using Clock = std::chrono::steady_clock;

class TimingHost : public HostPort {
 public:
  TimingHost(HostPort& inner, int passes) : inner_(inner), passes_(passes) {}
  std::vector<double> passSeconds;

  void Present(const Display& d) override { inner_.Present(d); }
  std::optional<KeyEvent> PollKey() override {
    auto now = Clock::now();
    if (static_cast<int>(passSeconds.size()) < passes_) {
      passSeconds.push_back(std::chrono::duration<double>(now - passStart_).count());
      passStart_ = now;
    }
    if (static_cast<int>(passSeconds.size()) >= passes_) return KeyEvent{KeyEvent::Kind::Char, ' '};
    return std::nullopt;
  }
  int WaitForKey() override { return 0; }
  int Delay(std::uint32_t ms) override {
    if (!started_) {
      started_ = true;
      passStart_ = Clock::now();
    }
    return inner_.Delay(ms);
  }
  LocalTime Now() override { return inner_.Now(); }
  void ConsoleLine(std::string_view utf8) override { inner_.ConsoleLine(utf8); }
  ProcessorInfo Processor() override { return inner_.Processor(); }

 private:
  HostPort& inner_;
  int passes_;
  bool started_ = false;
  Clock::time_point passStart_{};
};
}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::atoi(argv[1]) : 10;
  HeadlessSetup setup;
  setup.realtime = true;
  HeadlessHost headless(setup);
  TimingHost host(headless, passes);
  Pc pc({host});
  Workstation ws(pc);
  // A cardiogram-like trace: a baseline with one tall spike per beat.
  for (int i = 1; i <= 296; ++i) ws.measurement.trace.s[i] = static_cast<std::int16_t>(i % 74 == 30 ? 20 : 120);
  ReplayTrace(ws);

  std::vector<double> t = host.passSeconds;
  for (std::size_t i = 0; i < t.size(); ++i) std::printf("pass %2zu: %.4f s\n", i + 1, t[i]);
  std::sort(t.begin(), t.end());
  double median = t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
  std::printf("passes %zu  median %.4f s  min %.4f s  max %.4f s  (floor 2.9600 s, ceiling 3.0000 s)\n",
              t.size(), median, t.front(), t.back());

  // What the drawing alone costs: the same pass with no waits.
  const int drawPasses = 200;
  auto d0 = Clock::now();
  for (int i = 0; i < drawPasses; ++i) {
    PlotTrace(pc, ws.measurement.trace, 0, 150, 60);
    Bar(pc, 10, 10, 630, 370);
  }
  double drawMs = std::chrono::duration<double, std::milli>(Clock::now() - d0).count() / drawPasses;
  std::printf("drawing alone: %.3f ms a pass; the rest over 2.96 s is the host's sleeping\n", drawMs);
  bool ok = t.front() >= 2.96 && t.back() <= 3.0;
  std::printf("%s\n", ok ? "within 2.96-3.00 s" : "OUTSIDE 2.96-3.00 s");
  return ok ? 0 : 1;
}
