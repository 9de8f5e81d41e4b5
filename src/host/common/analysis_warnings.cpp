#include "host/common/analysis_warnings.h"

#include "host/common/json_text.h"
#include "strip_rows.h"

namespace {
constexpr double kPixelsPerSecond = 345.0;
constexpr const char* kIntervalNames[kDurations] = {"P-Q", "QRS", "Q-T", "R-R"};
constexpr const char* kWaveNames[kAmplitudes] = {"P", "Q", "R", "S", "T"};
// The pulse field holds three characters: from 999.5 on it shows a cut number.
constexpr double kLargestPulseShown = 999.5;
}  // namespace

std::optional<std::string> MarkFault(const SampleTrace& trace, const CursorMark& k, const std::string& what) {
  if (k.sample <= 0) return what + " is at column 0, outside the trace (no Space before it)";
  if (k.sample < static_cast<int>(trace.s.size()) && OnHeldRow(trace.s[static_cast<std::size_t>(k.sample)]))
    return what + " is on a clipped row: the strip was cut off there";
  return std::nullopt;
}

void IntervalFaults(const Measurement& m, int i, std::vector<std::string>& out) {
  const MarkPair& p = m.DurationMarks[static_cast<std::size_t>(i)];
  if (!p.taken) return;
  const std::string name = kIntervalNames[i];
  if (auto f = MarkFault(m.trace, p.first, name + ": the start mark")) out.push_back(*f);
  if (auto f = MarkFault(m.trace, p.second, name + ": the end mark")) out.push_back(*f);
  const int pixels = m.values.DurationPixels[static_cast<std::size_t>(i)];
  if (pixels == 0) out.push_back(name + ": the interval is zero");
  if (pixels < 0) out.push_back(name + ": the interval ends before it starts (" + std::to_string(pixels) + " px)");
}

void IntervalWarnings(const Measurement& m, int i, std::vector<std::string>& out) {
  IntervalFaults(m, i, out);
  const int pixels = m.values.DurationPixels[static_cast<std::size_t>(i)];
  if (i == kDurations - 1 && m.DurationMarks[static_cast<std::size_t>(i)].taken && pixels > 0) {
    const double pulse = 60.0 / (pixels / kPixelsPerSecond + 0.001);
    if (pulse >= kLargestPulseShown)
      out.push_back("R-R: the pulse " + JsonFixed(pulse, 0) + " a minute is more than the pulse field can show");
  }
}

void WaveWarnings(const Measurement& m, int i, std::vector<std::string>& out) {
  const MarkPair& p = m.AmplitudeMarks[static_cast<std::size_t>(i)];
  if (!p.taken) return;
  const std::string name = kWaveNames[i];
  if (auto f = MarkFault(m.trace, p.first, name + ": the isoline")) out.push_back(*f);
  if (auto f = MarkFault(m.trace, p.second, name + ": the maximum")) out.push_back(*f);
}

std::vector<std::string> AnalysisWarnings(const Measurement& m) {
  std::vector<std::string> out;
  for (int i = 0; i < kDurations; ++i) IntervalWarnings(m, i, out);
  for (int i = 0; i < kAmplitudes; ++i) WaveWarnings(m, i, out);
  if (m.AmplitudeScale == 0) out.push_back("the trace has no amplitude scale: no amplitude has millivolts");
  return out;
}
