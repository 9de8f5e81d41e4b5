// What the readout warns of in a finished analysis, case by case.
#include <gtest/gtest.h>

#include <string>

#include "host/readout/readout.h"

namespace {
// An analysis of a flat trace at row 128 with one interval or wave marked.
Measurement Marked(bool interval, int index, int firstSample, int secondSample, int pixels) {
  Measurement m;
  for (int i = 1; i <= 296; ++i) m.trace.s[static_cast<std::size_t>(i)] = 128;
  m.trace.s[297] = m.AmplitudeScale = 40;
  MarkPair p;
  p.taken = true;
  p.first = {28 + 2 * firstSample, 278, firstSample};
  p.second = {28 + 2 * secondSample, 278, secondSample};
  if (interval) {
    m.DurationMarks[static_cast<std::size_t>(index)] = p;
    m.values.DurationPixels[static_cast<std::size_t>(index)] = static_cast<std::int16_t>(pixels);
  } else {
    m.AmplitudeMarks[static_cast<std::size_t>(index)] = p;
  }
  return m;
}
}  // namespace

TEST(ReadoutWarnings, EachFaultOfAMeasurementIsNamed) {
  struct Case {
    const char* what;
    Measurement m;
    const char* warning;  // empty: none
  };
  Measurement held = Marked(false, 2, 40, 60, 0);
  held.trace.s[60] = 25;  // the importer's top row: the R peak was cut off
  Measurement noScale = Marked(true, 0, 10, 20, 20);
  noScale.AmplitudeScale = 0;
  const Case cases[] = {
      {"a sound P-Q", Marked(true, 0, 10, 30, 40), ""},
      {"a start at column 0", Marked(true, 0, 0, 10, 30), "P-Q: the start mark is at column 0"},
      {"an isoline at column 0", Marked(false, 0, 0, 10, 0), "P: the isoline is at column 0"},
      {"a zero QRS", Marked(true, 1, 10, 10, 0), "QRS: the interval is zero"},
      {"a Q-T ending before its start", Marked(true, 2, 200, 20, -360), "Q-T: the interval ends before it starts"},
      {"an R-R of 2 pixels", Marked(true, 3, 10, 11, 2), "R-R: the pulse 8827 a minute is more than"},
      {"an R-R of 21 pixels", Marked(true, 3, 10, 20, 21), ""},  // 940 a minute: the field shows it whole
      {"a maximum on a clipped row", held, "R: the maximum is on a clipped row"},
      {"a trace without a scale", noScale, "the trace has no amplitude scale"},
  };
  for (const Case& c : cases) {
    const auto warnings = AnalysisWarnings(c.m);
    if (std::string(c.warning).empty()) {
      EXPECT_TRUE(warnings.empty()) << c.what << ": " << (warnings.empty() ? "" : warnings[0]);
    } else {
      ASSERT_EQ(warnings.size(), 1u) << c.what;
      EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << c.what << ": " << warnings[0];
    }
  }
}
