// What can be wrong with the measurements of an analysis: a mark outside the
// trace or on a clipped row, an interval of zero or one that ends before it
// starts, an R-R whose pulse the screen cannot show, a trace without a
// scale. The readout, the results file and the PDF report warn of the same
// faults in the same words.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "records.h"

// The words of a warning: English for the readout and the results file,
// Russian for the PDF report.
enum class Words { English, Russian };

// What is wrong with one mark, or nothing; what names it ("QRS: the end mark").
std::optional<std::string> MarkFault(const SampleTrace& trace, const CursorMark& k, const std::string& what);
// What makes interval i's own value untrustworthy: its marks, or a zero or
// backward interval. Nothing for an interval that was skipped.
void IntervalFaults(const Measurement& m, int i, std::vector<std::string>& out, Words words = Words::English);
// Those, and for the R-R a pulse too large for the screen's field.
void IntervalWarnings(const Measurement& m, int i, std::vector<std::string>& out, Words words = Words::English);
// What makes wave i's value untrustworthy: a mark outside the trace or on a
// clipped row.
void WaveWarnings(const Measurement& m, int i, std::vector<std::string>& out, Words words = Words::English);
// Every warning of a finished analysis, in the order of its measurements.
std::vector<std::string> AnalysisWarnings(const Measurement& m, Words words = Words::English);
