#include "measure/interval_measure.h"

#include <string>

#include "analysis_sink.h"
#include "measure/analysis_screens.h"
#include "measure/cursor_images.h"
#include "measure/number_text.h"
#include "measure/results_screen.h"
#include "platform/cp866.h"
#include "platform/graphics.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"

namespace {
constexpr int kFirstColumn = 30;  // two pixels left of where sample 5 is plotted
constexpr int kLastColumn = 578;
constexpr int kFirstSample = 5;
constexpr int kTop = 140, kBottom = 160;  // the cursor's rows below a sample's level
constexpr double kPixelsPerSecond = 345.0;
}  // namespace

void MeasureInterval(Pc& pc, const SampleTrace& trace, std::int16_t& result, bool& goOn, MarkPair* marks,
                     AnalysisSink* watch) {
  goOn = true;
  int next = kFirstColumn;
  int sample = kFirstSample;
  int cursorColumn = 0, cursorLevel = 0, cursorSample = 0;
  MarkPair taken;
  auto where = [&] { return CursorMark{cursorColumn, cursorLevel + kTraceBase, cursorSample}; };
  int startColumn = 0;
  bool startSet = false, movedSinceStart = true, endTaken = false;
  CursorImages images(pc, 2, 21);
  SavedImage& startMark = images.first;
  SavedImage& endMark = images.second;

  // A mark stands one column left of the cursor; its image takes in the
  // cursor's column too, which is white while it is saved.
  auto drawMark = [&](SavedImage& mark) {
    SaveImage(pc, mark, cursorColumn - 1, cursorLevel + kTop, cursorColumn, cursorLevel + kBottom);
    Line(pc, cursorColumn - 1, cursorLevel + kTop, cursorColumn - 1, cursorLevel + kBottom);
  };

  for (;;) {
    std::uint8_t code = KeyRead(pc);
    const int level = trace.s[static_cast<std::size_t>(sample)];

    if (code == key::kSpace) {
      cursorSample = sample;
      ++sample;
      if (next > kFirstColumn) PutBack(pc, images.cursor);
      SaveImage(pc, images.cursor, next, level + kTop, next, level + kBottom);
      Line(pc, next, level + kTop, next, level + kBottom);
      cursorColumn = next;
      cursorLevel = level;
      next += 2;
      movedSinceStart = true;
    }
    // Capital N and K wait for the first step of the cursor; small ones do not.
    if ((code == 'n' || (code == 'N' && next > kFirstColumn)) && !startSet) {
      drawMark(startMark);
      taken.first = where();
      startColumn = cursorColumn;
      startSet = true;
      movedSinceStart = false;
    }
    if ((code == 'k' || (code == 'K' && next > kFirstColumn)) && startSet && movedSinceStart) {
      drawMark(endMark);
      taken.second = where();
      taken.taken = true;
      if (marks) *marks = taken;
      result = static_cast<std::int16_t>(cursorColumn - startColumn);
      PutBack(pc, images.cursor);
      endTaken = true;
      code = key::kEsc;
    }
    if (code == 'p' || code == 'P') {
      result = 0;
      if (marks) *marks = MarkPair{};
      return;
    }
    // Past the right end the cursor goes away and starts again on the left.
    if (next > kLastColumn) {
      PutBack(pc, images.cursor);
      next = kFirstColumn;
      sample = kFirstSample;
    }
    if (watch)
      watch->CursorMoved({MeasuringScreen::Intervals, next > kFirstColumn, cursorColumn, cursorSample,
                                   cursorLevel, startSet, taken.first, taken.first.row - kTraceBase});
    if (MeasurementEnds(images, code, endTaken, goOn)) return;
  }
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
