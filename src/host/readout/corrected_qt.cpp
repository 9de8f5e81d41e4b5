/*
 * Turns Q-T and R-R into four corrected figures. Pixel counts and figures parsed from shown text
 * both end as seconds in the same formulas, and a text that does not parse becomes 0, which is
 * refused there.
 */
#include "host/readout/corrected_qt.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr double kPixelsPerSecond = 345.0;
}

std::optional<CorrectedQt> CorrectQt(int qtPixels, int rrPixels) {
  return CorrectQtSeconds(qtPixels / kPixelsPerSecond, rrPixels / kPixelsPerSecond);
}

std::optional<CorrectedQt> CorrectQtSeconds(double qt, double rr) {
  // Negated so that a NaN is refused too. As a check of the formulas, qt 0.4 with rr 1 gives 400
  // in all four.
  if (!(qt > 0) || !(rr > 0)) return std::nullopt;
  CorrectedQt c;
  c.bazett = 1000 * qt / std::sqrt(rr);
  c.fridericia = 1000 * qt / std::cbrt(rr);
  c.framingham = 1000 * (qt + 0.154 * (1 - rr));
  c.hodges = 1000 * qt + 1.75 * (60 / rr - 60);
  return c;
}

double ShownSeconds(const std::string& text) {
  // strtod rather than from_chars, which the page's C++ library lacks for
  // floating point; the program never changes the C locale, so "." holds.
  if (text.empty() || text.front() == ' ') return 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() ? v : 0;
}

QtcFigures CorrectQtOf(const Measurement& m) {
  if (!m.DurationMarks[2].taken || !m.DurationMarks[3].taken) return {};
  const MeasuredValues& v = m.values;
  return {CorrectQt(v.DurationPixels[2], v.DurationPixels[3]),
          CorrectQtSeconds(ShownSeconds(v.DurationText[2]), ShownSeconds(v.DurationText[3]))};
}
