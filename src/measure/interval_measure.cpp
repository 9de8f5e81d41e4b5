#include "measure/interval_measure.h"

#include <string>

#include "analysis_sink.h"
#include "measure/analysis_screens.h"
#include "measure/cursor_measure.h"
#include "measure/number_text.h"
#include "measure/results_screen.h"
#include "platform/cp866.h"
#include "platform/graphics.h"

namespace {
constexpr double kPixelsPerSecond = 345.0;

// A vertical line 21 rows high through the sample's row, the first two
// pixels left of where sample 5 is plotted; a mark stands one column left of
// it. An interval is the columns from start to end.
constexpr CursorMeasure kInterval{
    MeasuringScreen::Intervals,
    {30, {0, -10, 0, 10}, {0, -10, 0, 10}, -1, 0},
    true,
    [](const CursorMark& start, const CursorMark& end) { return static_cast<std::int16_t>(end.column - start.column); }};
}  // namespace

void MeasureInterval(Pc& pc, const SampleTrace& trace, std::int16_t& result, bool& goOn, MarkPair* marks,
                     AnalysisSink* watch) {
  MeasureWithCursor(pc, trace, kInterval, result, goOn, marks, watch);
}

void MeasureIntervals(Pc& pc, Measurement& m, AnalysisSink* watch) {
  MeasuredValues& v = m.values;
  for (int i = 0; i < kDurations; ++i) {
    std::int16_t pixels = 0;
    if (watch) watch->MeasurementBegins(m, MeasuringScreen::Intervals, i);
    MeasureInterval(pc, m.trace, pixels, m.GoOn, &m.DurationMarks[i], watch);
    if (!m.GoOn) return;
    v.DurationPixels[i] = pixels;
    v.DurationSeconds[i] = pixels / kPixelsPerSecond + 0.001;
    v.DurationText[i] = TwoDecimalText(v.DurationSeconds[i]);
    OutTextXY(pc, 551, 73 + 20 * i, v.DurationText[i] + std::string(" сек."_cp));
    if (watch) watch->MeasurementStored(m, MeasuringScreen::Intervals, i);
  }
  DerivePulse(v);
}
