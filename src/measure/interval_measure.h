// The interval screen's vertical cursor: P-Q, QRS, Q-T and R-R measured by
// hand, in pixels, and shown in seconds.
#pragma once
#include <cstdint>

#include "records.h"

struct Pc;
class AnalysisSink;

// One measurement. Space steps the cursor along the trace, N sets the start
// mark, K the end mark, P skips (result 0) and Esc abandons: then goOn is
// false, the graphics screen is closed and the result means nothing. Where
// the two marks stood goes to marks, when given.
void MeasureInterval(Pc& pc, const SampleTrace& trace, std::int16_t& result, bool& goOn, MarkPair* marks = nullptr,
                     AnalysisSink* watch = nullptr);
// The four measurements of the interval screen, each stored and shown in the
// value panel at once, then the pulse. Stops early when the user leaves.
// watch, when given, hears each key's cursor and each value stored.
void MeasureIntervals(Pc& pc, Measurement& m, AnalysisSink* watch = nullptr);
