#include "host/common/corrected_qt.h"

#include <charconv>
#include <cmath>

namespace {
constexpr double kPixelsPerSecond = 345.0;
}

std::optional<CorrectedQt> CorrectQt(int qtPixels, int rrPixels) {
  return CorrectQtSeconds(qtPixels / kPixelsPerSecond, rrPixels / kPixelsPerSecond);
}

std::optional<CorrectedQt> CorrectQtSeconds(double qt, double rr) {
  if (!(qt > 0) || !(rr > 0)) return std::nullopt;
  CorrectedQt c;
  c.bazett = 1000 * qt / std::sqrt(rr);
  c.fridericia = 1000 * qt / std::cbrt(rr);
  c.framingham = 1000 * (qt + 0.154 * (1 - rr));
  c.hodges = 1000 * qt + 1.75 * (60 / rr - 60);
  return c;
}

double ShownSeconds(const std::string& text) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() ? v : 0;
}

QtcFigures CorrectQtOf(const Measurement& m) {
  if (!m.DurationMarks[2].taken || !m.DurationMarks[3].taken) return {};
  const MeasuredValues& v = m.values;
  return {CorrectQt(v.DurationPixels[2], v.DurationPixels[3]),
          CorrectQtSeconds(ShownSeconds(v.DurationText[2]), ShownSeconds(v.DurationText[3]))};
}
