#include "measure/amplitude_measure.h"

#include <string>

#include "analysis_sink.h"
#include "measure/cursor_images.h"
#include "measure/number_text.h"
#include "platform/cp866.h"
#include "platform/graphics.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"

namespace {
constexpr int kFirstColumn = 40;  // the cursor's right end over sample 5
constexpr int kLastColumn = 578;
constexpr int kFirstSample = 5;
constexpr int kLength = 20;  // the cursor reaches this far left of its column
constexpr int kRow = 150;    // the cursor's row below a sample's level; marks lie one row above
}  // namespace

void MeasureAmplitude(Pc& pc, const SampleTrace& trace, std::int16_t& result, bool& goOn, MarkPair* marks,
                      AnalysisSink* watch) {
  goOn = true;
  int next = kFirstColumn;
  int sample = kFirstSample;
  int cursorColumn = 0, cursorLevel = 0, cursorSample = 0;
  MarkPair taken;
  auto where = [&] { return CursorMark{cursorColumn, cursorLevel + kRow, cursorSample}; };
  int isolineLevel = 0;
  bool isolineSet = false, movedSinceIsoline = true, maximumTaken = false, cursorShown = false;
  CursorImages images(pc, 21, 2);
  SavedImage& isolineMark = images.first;
  SavedImage& maximumMark = images.second;

  auto eraseCursor = [&] {
    PutBack(pc, images.cursor);
    cursorShown = false;
  };
  // A mark lies one row above the cursor; its image takes in the cursor's
  // row too, which is white while it is saved.
  auto drawMark = [&](SavedImage& mark) {
    const int left = cursorColumn - kLength, row = cursorLevel + kRow - 1;
    SaveImage(pc, mark, left, row, cursorColumn, row + 1);
    Line(pc, left, row, cursorColumn, row);
  };

  for (;;) {
    std::uint8_t code = KeyRead(pc);
    const int level = trace.s[static_cast<std::size_t>(sample)];

    if (code == key::kSpace) {
      cursorSample = sample;
      ++sample;
      if (cursorShown) PutBack(pc, images.cursor);
      SaveImage(pc, images.cursor, next - kLength, level + kRow, next, level + kRow + 1);
      Line(pc, next - kLength, level + kRow, next, level + kRow);
      cursorColumn = next;
      cursorLevel = level;
      cursorShown = true;
      next += 2;
      movedSinceIsoline = true;
    }
    if ((code == 'n' || code == 'N') && !isolineSet) {
      drawMark(isolineMark);
      taken.first = where();
      isolineLevel = cursorLevel;
      isolineSet = true;
      movedSinceIsoline = false;
    }
    if ((code == 'k' || code == 'K') && isolineSet && movedSinceIsoline) {
      drawMark(maximumMark);
      taken.second = where();
      taken.taken = true;
      if (marks) *marks = taken;
      result = static_cast<std::int16_t>(cursorLevel - isolineLevel);
      eraseCursor();
      maximumTaken = true;
      code = key::kEsc;
    }
    if (code == 'p' || code == 'P') {
      result = 0;
      if (marks) *marks = MarkPair{};
      return;
    }
    // Past the right end the cursor goes away and starts again on the left.
    if (next > kLastColumn) {
      eraseCursor();
      next = kFirstColumn;
      sample = kFirstSample;
    }
    if (watch)
      watch->CursorMoved({MeasuringScreen::Amplitudes, cursorShown || maximumTaken, cursorColumn, cursorSample, cursorLevel,
                                   isolineSet, taken.first, isolineLevel});
    if (MeasurementEnds(images, code, maximumTaken, goOn)) return;
  }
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
