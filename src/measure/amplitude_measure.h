// The amplitude screen's horizontal cursor: the P, Q, R, S and T waves
// measured by hand against the isoline, in trace units, and shown in
// millivolts.
#pragma once
#include <cstdint>

#include "records.h"

struct Pc;
class AnalysisSink;

// One measurement. Space steps the cursor along the trace, N marks the
// isoline, K the wave's maximum, P records the wave as absent (result 0) and
// Esc abandons: then goOn is false, the graphics screen is closed and the
// result means nothing. The result is the maximum's level minus the
// isoline's.
void MeasureAmplitude(Pc& pc, const SampleTrace& trace, std::int16_t& result, bool& goOn, MarkPair* marks = nullptr,
                      AnalysisSink* watch = nullptr);
// The five measurements of the amplitude screen, each stored and shown in the
// value panel at once. Stops early when the user leaves.
// watch, when given, hears each key's cursor and each value stored.
void MeasureAmplitudes(Pc& pc, Measurement& m, AnalysisSink* watch = nullptr);
