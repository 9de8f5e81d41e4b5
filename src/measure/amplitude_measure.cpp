#include "measure/amplitude_measure.h"

#include <string>

#include "analysis_sink.h"
#include "measure/cursor_measure.h"
#include "measure/number_text.h"
#include "platform/cp866.h"
#include "platform/graphics.h"

namespace {
// A horizontal line 21 columns long on the sample's row, its right end over
// the sample; what is saved under it takes in the row below too. A mark lies
// one row above it. An amplitude is the rows from the isoline to the wave's
// maximum.
constexpr CursorMeasure kAmplitude{
    MeasuringScreen::Amplitudes,
    {40, {-20, 0, 0, 0}, {-20, 0, 0, 1}, 0, -1},
    false,
    [](const CursorMark& isoline, const CursorMark& maximum) { return static_cast<std::int16_t>(maximum.row - isoline.row); }};
}  // namespace

void MeasureAmplitude(Pc& pc, const SampleTrace& trace, std::int16_t& result, bool& goOn, MarkPair* marks,
                      AnalysisSink* watch) {
  MeasureWithCursor(pc, trace, kAmplitude, result, goOn, marks, watch);
}

void MeasureAmplitudes(Pc& pc, Measurement& m, AnalysisSink* watch) {
  MeasuredValues& v = m.values;
  for (int i = 0; i < kAmplitudes; ++i) {
    std::int16_t result = 0;
    if (watch) watch->MeasurementBegins(m, MeasuringScreen::Amplitudes, i);
    MeasureAmplitude(pc, m.trace, result, m.GoOn, &m.AmplitudeMarks[i], watch);
    if (!m.GoOn) return;
    // Rows grow downwards, so a wave rising above the isoline is positive.
    v.AmplitudeDelta[i] = static_cast<std::int16_t>(-result);
    std::string shown;
    if (m.AmplitudeScale == 0) {
      // A trace without a scale has no millivolts to give; the analysis goes
      // on and says so where the value would stand.
      v.AmplitudeMillivolts[i] = 0;
      v.AmplitudeText[i] = std::string(kNoValueText);
      shown = v.AmplitudeText[i];
    } else {
      v.AmplitudeMillivolts[i] = static_cast<double>(v.AmplitudeDelta[i]) / m.AmplitudeScale + 0.001;
      v.AmplitudeText[i] = TwoDecimalText(v.AmplitudeMillivolts[i]);
      shown = v.AmplitudeText[i] + std::string(" mV."_cp);
    }
    OutTextXY(pc, 551, 73 + 20 * i, shown);
    if (watch) watch->MeasurementStored(m, MeasuringScreen::Amplitudes, i);
  }
}
