// Rows 25 and 240 of a strip mean that a sample was held there: a sample
// that stays inside the trace panel never lands on them, whatever the scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "formats/record_registry.h"
#include "strips/scale_choice.h"
#include "strips/strips.h"
#include "scenario/import_run.h"
#include "scenario/strip_reference.h"
#include "strip_rows.h"

namespace {
const std::filesystem::path kRecord100 = VELMOR_RECORD_100;

// The rows of a strip of 296 samples at `mv` on a flat 0 mV line.
SampleTrace Peak(double mv, int scale, long long& held) {
  std::vector<double> strip(kStripSamples, 0.0);
  strip[100] = mv;
  SampleTrace trace;
  held = StripTrace(strip, 0, scale, trace);
  return trace;
}
}  // namespace

TEST(HeldRows, OnlyAHeldSampleLandsOnAnEdge) {
  struct Case {
    double mv;
    int scale;
    int row;
    long long held;
  } cases[] = {
      {1.72, 60, 26, 0},    // 103.2 px rounds onto row 25: drawn a row inward
      {1.7249, 60, 26, 0},  // 103.49 px, the most that rounds onto row 25
      {1.725, 60, 25, 1},   // 103.5 px rounds to 104: beyond, held
      {1.74, 60, 25, 1},
      {1.71, 60, 26, 0},    // row 26 itself
      {-1.87, 60, 239, 0},  // 112.2 px below rounds onto row 240
      {-1.88, 60, 240, 1},
      {-5.6, 20, 239, 0},   // at 20 px/mV: 112 px below, row 240
      {-5.65, 20, 240, 1},  // 113 px below
      {5.15, 20, 26, 0},    // 103 px above, row 25
      {0.0, 60, 128, 0},
  };
  for (const Case& c : cases) {
    long long held = 0;
    SampleTrace t = Peak(c.mv, c.scale, held);
    EXPECT_EQ(t.s[101], c.row) << c.mv << " mV at " << c.scale;
    EXPECT_EQ(held, c.held) << c.mv << " mV at " << c.scale;
  }
  // A strip whose peak lands exactly on the edge row at the scale its own
  // samples choose is not clipped at that scale, and shows no held row.
  std::vector<double> strip(kStripSamples, 0.0);
  strip[50] = 103.0 / 60;   // row 25 at 60 px/mV
  strip[200] = -112.0 / 60;  // row 240
  const int scale = StripScale(strip, 0);
  ASSERT_EQ(scale, 60);
  SampleTrace trace;
  EXPECT_EQ(StripTrace(strip, 0, scale, trace), 0);
  for (int i = 1; i <= kStripSamples; ++i) EXPECT_FALSE(OnHeldRow(trace.s[i])) << "sample " << i;
  EXPECT_EQ(trace.s[51], 26);
  EXPECT_EQ(trace.s[201], 239);
}

// Every strip of record 100, read at several gains so that its waves reach
// the panel's edges at every scale of the ladder: where the signal resampled
// here, apart from the strip maker, stays inside the panel, no sample of the
// strip lies on a held row.
TEST(HeldRows, NoStripOfALongRecordClaimsAClipThatDidNotHappen) {
  importing::Scratch s;
  std::filesystem::create_symlink(kRecord100.string() + ".dat", s / "100.dat");
  std::vector<int> mlii, v5;
  reference::Record100(kRecord100, 650000, mlii, v5);
  long long edgeStrips = 0;
  for (int gain : {200, 120, 80, 50, 30, 20}) {
    SCOPED_TRACE("gain " + std::to_string(gain));
    s.Write("100.hea", "100 2 360 650000\n100.dat 212 " + std::to_string(gain) +
                           " 11 1024 995 0 0 MLII\n100.dat 212 200 11 1024 1011 0 0 V5\n");
    EcgRecord record;
    std::string error;
    ASSERT_TRUE(OpenRecord((s / "100.hea").string(), record, error)) << error;
    std::vector<double> x(mlii.size());
    std::transform(mlii.begin(), mlii.end(), x.begin(), [&](int v) { return (v - 1024) / static_cast<double>(gain); });
    const long long strips = StripsFrom(record.signals[0], 0);
    const std::vector<double> ref = reference::Resampled(x, 360, 0, strips * kStripSamples);
    long long checked = 0, falseClips = 0;
    std::vector<double> sorted;
    ASSERT_TRUE(ResampleStrips(
        record, 0, 0, strips, nullptr,
        [&](long long k, std::span<const double> mv, double baseline, std::string&) {
          std::span<const double> r(ref.data() + k * kStripSamples, kStripSamples);
          sorted.assign(r.begin(), r.end());
          std::nth_element(sorted.begin(), sorted.begin() + kStripSamples / 2, sorted.end());
          const double median = sorted[kStripSamples / 2];
          for (int scale : kScaleLadder) {
            // The reference's rows, inside with a margin of a tenth of a row
            // beyond which two good resamplers may round apart.
            bool inside = true, onEdge = false;
            for (double v : r) {
              const double row = kBaselineRow - (v - median) * scale;
              inside = inside && row > kLowestSample - 0.4 && row < kHighestSample + 0.4;
              onEdge = onEdge || std::lround(row) == kLowestSample || std::lround(row) == kHighestSample;
            }
            if (!inside) continue;
            SampleTrace trace;
            StripTrace(mv, baseline, scale, trace);
            ++checked;
            edgeStrips += onEdge;
            for (int i = 1; i <= kStripSamples; ++i)
              if (OnHeldRow(trace.s[i])) {
                ++falseClips;
                ADD_FAILURE() << "strip " << k << " at " << scale << " px/mV: sample " << i << " on row " << trace.s[i]
                              << " (ours " << kBaselineRow - (mv[i - 1] - baseline) * scale << ", reference "
                              << kBaselineRow - (r[i - 1] - median) * scale << ")";
                break;
              }
          }
          return true;
        },
        error))
        << error;
    EXPECT_EQ(falseClips, 0);
    EXPECT_GT(checked, strips / 2);
  }
  // The record's waves reach the edge rows in many strips: the check above
  // was not an empty one.
  EXPECT_GT(edgeStrips, 100) << edgeStrips;
}
