/*
 * Turns a finished measurement into warning sentences, in Russian or English. AnalysisWarnings
 * goes through the intervals, then the waves, then the amplitude scale, and the functions below it
 * append to one shared list, so the order of calls is the order of the lines. Both kinds of mark
 * are judged by FaultOf and worded by AddFault. Nothing here changes the measurement.
 */
#include "host/readout/analysis_warnings.h"

#include "host/common/json_text.h"
#include "strip_rows.h"

namespace {
constexpr double kPixelsPerSecond = 345.0;
// Indexed like DurationMarks. R-R has to stay last, as IntervalWarnings finds it at kDurations -
// 1.
constexpr const char* kIntervalNames[kDurations] = {"P-Q", "QRS", "Q-T", "R-R"};
constexpr const char* kWaveNames[kAmplitudes] = {"P", "Q", "R", "S", "T"};
// The pulse field holds three characters: from 999.5 on it shows a cut number.
constexpr double kLargestPulseShown = 999.5;

enum class Fault { OutsideTrace, OnClippedRow, None };

// Gives at most one fault per mark. Column 0 and below is ruled out first, so the cast to an index
// cannot wrap; a sample at or past the trace's end has no row to look up and gives None.
Fault FaultOf(const SampleTrace& trace, const CursorMark& k) {
  if (k.sample <= 0) return Fault::OutsideTrace;
  if (k.sample < static_cast<int>(trace.s.size()) && OnHeldRow(trace.s[static_cast<std::size_t>(k.sample)]))
    return Fault::OnClippedRow;
  return Fault::None;
}

// The fault of one mark in the chosen words; what names the mark in them.
void AddFault(const SampleTrace& trace, const CursorMark& k, const std::string& what, Words words,
              std::vector<std::string>& out) {
  const bool ru = words == Words::Russian;
  switch (FaultOf(trace, k)) {
    case Fault::OutsideTrace:
      out.push_back(what + (ru ? " в столбце 0, вне кривой (не было пробела перед ней)"
                               : " is at column 0, outside the trace (no Space before it)"));
      break;
    case Fault::OnClippedRow:
      out.push_back(what + (ru ? " на срезанной строке: здесь кривая была обрезана"
                               : " is on a clipped row: the strip was cut off there"));
      break;
    case Fault::None:
      break;
  }
}
}  // namespace

// The list holds one sentence at most, so its front is the whole answer.
std::optional<std::string> MarkFault(const SampleTrace& trace, const CursorMark& k, const std::string& what) {
  std::vector<std::string> out;
  AddFault(trace, k, what, Words::English, out);
  if (out.empty()) return std::nullopt;
  return out.front();
}

// An interval not taken adds nothing. A taken one can add three lines: one for each mark, and one
// for a length of zero or less.
void IntervalFaults(const Measurement& m, int i, std::vector<std::string>& out, Words words) {
  const MarkPair& p = m.DurationMarks[static_cast<std::size_t>(i)];
  if (!p.taken) return;
  const bool ru = words == Words::Russian;
  const std::string name = kIntervalNames[i];
  AddFault(m.trace, p.first, name + (ru ? ": отметка начала" : ": the start mark"), words, out);
  AddFault(m.trace, p.second, name + (ru ? ": отметка конца" : ": the end mark"), words, out);
  const int pixels = m.values.DurationPixels[static_cast<std::size_t>(i)];
  if (pixels == 0) out.push_back(name + (ru ? ": интервал равен нулю" : ": the interval is zero"));
  if (pixels < 0)
    out.push_back(name + (ru ? ": конец интервала раньше его начала (" : ": the interval ends before it starts (") +
                  std::to_string(pixels) + (ru ? " точек)" : " px)"));
}

void IntervalWarnings(const Measurement& m, int i, std::vector<std::string>& out, Words words) {
  IntervalFaults(m, i, out, words);
  const int pixels = m.values.DurationPixels[static_cast<std::size_t>(i)];
  // Zero and negative lengths already have their line from IntervalFaults, so the pulse is worked
  // out only from a positive one.
  if (i == kDurations - 1 && m.DurationMarks[static_cast<std::size_t>(i)].taken && pixels > 0) {
    // 345 pixels are one second, giving 60 / 1.001, about 59.9. The warning starts at 20 pixels
    // (about 1017); 21 give about 970 and pass.
    const double pulse = 60.0 / (pixels / kPixelsPerSecond + 0.001);
    if (pulse >= kLargestPulseShown)
      out.push_back(words == Words::Russian
                        ? "R-R: пульс " + JsonFixed(pulse, 0) + " уд/мин больше, чем может показать поле пульса"
                        : "R-R: the pulse " + JsonFixed(pulse, 0) + " a minute is more than the pulse field can show");
  }
}

// Only the two marks are judged here, not the amplitude between them.
void WaveWarnings(const Measurement& m, int i, std::vector<std::string>& out, Words words) {
  const MarkPair& p = m.AmplitudeMarks[static_cast<std::size_t>(i)];
  if (!p.taken) return;
  const bool ru = words == Words::Russian;
  const std::string name = kWaveNames[i];
  AddFault(m.trace, p.first, name + (ru ? ": изолиния" : ": the isoline"), words, out);
  AddFault(m.trace, p.second, name + (ru ? ": максимум" : ": the maximum"), words, out);
}

std::vector<std::string> AnalysisWarnings(const Measurement& m, Words words) {
  std::vector<std::string> out;
  for (int i = 0; i < kDurations; ++i) IntervalWarnings(m, i, out, words);
  for (int i = 0; i < kAmplitudes; ++i) WaveWarnings(m, i, out, words);
  // Said once for the whole trace, after the lines on single marks.
  if (m.AmplitudeScale == 0)
    out.push_back(words == Words::Russian ? "у кривой нет масштаба амплитуды: ни одна амплитуда не в милливольтах"
                                          : "the trace has no amplitude scale: no amplitude has millivolts");
  return out;
}
