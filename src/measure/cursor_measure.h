// One measurement by hand with a trace cursor, the same on both measuring
// screens: Space steps the cursor, N sets the first mark (an interval's
// start, an amplitude's isoline), K the second once the cursor has moved
// since, P skips (result 0, marks untaken) and Esc before K abandons (goOn
// false, the graphics screen closed, the result meaning nothing). The
// screens differ in their cursor and in what the two marks make.
#pragma once
#include <cstdint>

#include "analysis_sink.h"
#include "measure/trace_cursor.h"
#include "records.h"

struct Pc;

struct CursorMeasure {
  MeasuringScreen screen;
  CursorShape shape;
  // Capital N and K wait until the cursor stands on the trace; small ones do not.
  bool capitalsWaitForCursor;
  // The result from where the two marks stand.
  std::int16_t (*result)(const CursorMark& first, const CursorMark& second);
};

// Where the two marks stood goes to marks, when given; watch, when given,
// hears the cursor after every key.
void MeasureWithCursor(Pc& pc, const SampleTrace& trace, const CursorMeasure& how, std::int16_t& result, bool& goOn,
                       MarkPair* marks, AnalysisSink* watch);
