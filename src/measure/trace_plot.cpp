#include "measure/trace_plot.h"

#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/pc.h"

namespace {
// A zero sample is a gap in the recording; it is drawn at a fixed level so
// the line stays continuous.
constexpr int kZeroLevel = 140;
constexpr int kSteps = 296;
}  // namespace

void PlotTrace(Pc& pc, const SampleTrace& trace, std::int16_t delay, std::int16_t base,
               std::int16_t offset) {
  int x = 20;
  int previous = 128;
  int current = 128;  // the first step only sets it; its start never shows
  for (int step = 1; step <= kSteps; ++step) {
    // The wait comes before every step, the first (which draws nothing)
    // included, so one pass takes 296 waits whatever is drawn.
    if (delay != 0) Delay(pc, static_cast<std::uint16_t>(delay));
    x += 2;
    if (step > 1) previous = current;
    current = trace.s[step] == 0 ? kZeroLevel : trace.s[step];
    if (x > 22 && x < 614)
      Line(pc, x, previous + base - offset, x + 2, current + base - offset);
  }
}
