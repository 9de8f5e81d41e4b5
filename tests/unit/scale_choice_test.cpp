// The scale chosen for a record without --scale: the tally of samples by the
// largest step at which they fit, on strips made here.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "strips/scale_choice.h"
#include "strip_rows.h"

namespace {
// 10000 samples in strips of 296 at 0 mV, but for `raised` of them at
// `height` mV, at most one in ten, so no strip's median moves.
ScaleChoice Choose(double height, long long raised) {
  ScaleTally tally;
  std::vector<double> strip;
  for (long long i = 0; i < 10000; ++i) {
    strip.push_back(i % 10 == 0 && i / 10 < raised ? height : 0);
    if (strip.size() == 296 || i == 9999) {
      TallyStrip(tally, strip, 0);
      strip.clear();
    }
  }
  return ChooseFromTally(tally);
}
}  // namespace

TEST(ScaleChoice, TakesTheLargestStepAtWhich999PerMilleFit) {
  struct Case {
    double height;
    long long raised;
    int scale;
  } cases[] = {
      {1.0, 500, 60},    // 60 px above the baseline: row 68
      {1.72, 500, 60},   // 103 px: row 25, the highest that fits
      {1.73, 500, 50},   // 104 px at 60 would leave the panel
      {-1.87, 500, 60},  // 112 px below: row 240
      {-1.88, 500, 50},
      {2.0, 10, 60},     // 10 of 10000 beyond: exactly 99.9 % fit
      {2.0, 11, 50},     // 11: 99.89 %
      {2.5, 500, 40},
      {5.0, 500, 20},
      {10.0, 500, 10},
      {20.0, 500, 5},
      {30.0, 500, 5},    // nothing fits: the smallest step
      {0.0, 0, 60},
  };
  for (const Case& c : cases) {
    ScaleChoice choice = Choose(c.height, c.raised);
    EXPECT_EQ(choice.scale, c.scale) << c.height << " mV in " << c.raised;
    EXPECT_EQ(choice.samples, 10000);
  }
  EXPECT_DOUBLE_EQ(Choose(30, 500).fitShare, 0.95);
  // A value that is no number fits no step; no samples at all, the largest.
  ScaleTally tally;
  std::vector<double> odd = {std::nan(""), 0};
  TallyStrip(tally, odd, 0);
  EXPECT_DOUBLE_EQ(ChooseFromTally(tally).fitShare, 0.5);
  EXPECT_EQ(ChooseFromTally(ScaleTally{}).scale, 60);
}

TEST(StripRows, HeldRowsAreTheTracePanelsEdges) {
  EXPECT_TRUE(OnHeldRow(kLowestSample));
  EXPECT_TRUE(OnHeldRow(kHighestSample));
  EXPECT_FALSE(OnHeldRow(kLowestSample + 1));
  EXPECT_FALSE(OnHeldRow(kBaselineRow));
  EXPECT_FALSE(OnHeldRow(kHighestSample - 1));
}
