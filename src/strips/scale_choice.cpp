#include "strips/scale_choice.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "strips/strips.h"

namespace {
// The rounded offsets from the baseline a sample may take and stay on the
// trace panel: rows 25-240 around row 128, a rise going up.
constexpr double kMostAbove = kBaselineRow - kLowestSample, kMostBelow = kHighestSample - kBaselineRow;

// The index of the largest step of the ladder at which a sample lying
// millivolts above its baseline fits; the ladder's size when none does. The
// ladder falls, so a sample that fits one step fits every later one.
std::size_t LargestFit(double millivolts) {
  if (!std::isfinite(millivolts)) return kScaleLadder.size();
  // The offset rounds half away from zero, as a strip's rows do: it stays
  // within kMostAbove exactly while it lies below kMostAbove + 0.5.
  for (std::size_t i = 0; i < kScaleLadder.size(); ++i) {
    const double offset = millivolts * kScaleLadder[i];
    if (offset < kMostAbove + 0.5 && offset > -kMostBelow - 0.5) return i;
  }
  return kScaleLadder.size();
}
}  // namespace

void TallyStrip(ScaleTally& tally, std::span<const double> millivolts, double baseline) {
  for (double v : millivolts) ++tally.fits[LargestFit(v - baseline)];
}

ScaleChoice ChooseFromTally(const ScaleTally& tally) {
  ScaleChoice out{kScaleLadder.front(), 1, 0};
  for (long long n : tally.fits) out.samples += n;
  if (out.samples == 0) return out;
  long long fitting = 0;
  for (std::size_t i = 0; i < kScaleLadder.size(); ++i) {
    fitting += tally.fits[i];
    out.scale = kScaleLadder[i];
    out.fitShare = static_cast<double>(fitting) / static_cast<double>(out.samples);
    if (out.fitShare >= kScaleFitShare) break;
  }
  return out;
}

int StripScale(std::span<const double> millivolts, double baseline) {
  ScaleTally tally;
  TallyStrip(tally, millivolts, baseline);
  return ChooseFromTally(tally).scale;
}

bool ChooseScale(const EcgRecord& record, int signal, ScaleChoice& out, std::string& error,
                 const std::function<void(double)>& progress) {
  // The strips the whole record makes, cut from its start as --all cuts it,
  // weighed as they will be written.
  ScaleTally tally;
  const long long strips = StripsFrom(record.signals[static_cast<std::size_t>(signal)], 0);
  auto weigh = [&](long long, std::span<const double> millivolts, double baseline, std::string&) {
    TallyStrip(tally, millivolts, baseline);
    return true;
  };
  if (strips > 0 && !ResampleStrips(record, signal, 0, strips, progress, weigh, error)) return false;
  out = ChooseFromTally(tally);
  return true;
}
