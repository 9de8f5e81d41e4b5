#include "measure/cursor_measure.h"

#include "measure/analysis_screens.h"
#include "measure/cursor_images.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"

void MeasureWithCursor(Pc& pc, const SampleTrace& trace, const CursorMeasure& how, std::int16_t& result, bool& goOn,
                       MarkPair* marks, AnalysisSink* watch) {
  goOn = true;
  CursorImages images(pc, MarkWidth(how.shape), MarkHeight(how.shape));
  TraceCursor cursor(pc, trace, how.shape, images.cursor);
  MarkPair taken;
  bool firstSet = false, movedSinceFirst = true, secondTaken = false;

  for (;;) {
    std::uint8_t code = KeyRead(pc);
    if (code == key::kSpace) {
      cursor.Step();
      movedSinceFirst = true;
    }
    const bool markKeysReady = !how.capitalsWaitForCursor || cursor.Shown();
    if ((code == 'n' || (code == 'N' && markKeysReady)) && !firstSet) {
      cursor.DrawMark(images.first);
      taken.first = cursor.Where();
      firstSet = true;
      movedSinceFirst = false;
    }
    if ((code == 'k' || (code == 'K' && markKeysReady)) && firstSet && movedSinceFirst) {
      cursor.DrawMark(images.second);
      taken.second = cursor.Where();
      taken.taken = true;
      if (marks) *marks = taken;
      result = how.result(taken.first, taken.second);
      cursor.Erase();
      secondTaken = true;
      code = key::kEsc;
    }
    if (code == 'p' || code == 'P') {
      result = 0;
      if (marks) *marks = MarkPair{};
      return;
    }
    cursor.WrapPastEnd();
    if (watch) {
      const CursorMark at = cursor.Where();
      watch->CursorMoved({how.screen, cursor.Shown() || secondTaken, at.column, at.sample, cursor.Level(), firstSet,
                          taken.first, firstSet ? taken.first.row - kTraceBase : 0});
    }
    if (MeasurementEnds(images, code, secondTaken, goOn)) return;
  }
}
