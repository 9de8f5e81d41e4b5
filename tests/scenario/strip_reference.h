// What a strip should hold, worked out here apart from the importer: the
// source signal resampled onto the workstation's grid by a windowed-sinc
// interpolator of its own (not the importer's resampling library), centred
// on the strip's median and scaled; and record 100's own samples, decoded
// from format 212, as the source the independent writers are fed.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scenario/headless_run.h"
#include "scenario/import_run.h"

namespace reference {

// The first `frames` frames of record 100: MLII and V5 in ADC units
// (200 a mV, 1024 at 0 mV).
inline void Record100(const std::filesystem::path& record, long long frames, std::vector<int>& mlii,
                      std::vector<int>& v5) {
  std::string dat = scenario::ReadFile(record.string() + ".dat");
  auto b = [&](long long k) { return static_cast<int>(static_cast<unsigned char>(dat[static_cast<std::size_t>(k)])); };
  auto twelve = [](int v) { return v >= 2048 ? v - 4096 : v; };
  mlii.clear();
  v5.clear();
  for (long long i = 0; i < frames && 3 * i + 2 < static_cast<long long>(dat.size()); ++i) {
    mlii.push_back(twelve(b(3 * i) | (b(3 * i + 1) & 0x0F) << 8));
    v5.push_back(twelve(b(3 * i + 2) | (b(3 * i + 1) & 0xF0) << 4));
  }
}

// The value of the signal (samples at `rate`, first and last held beyond
// its ends) at time t: a Kaiser-windowed sinc low-pass at 90% of the strip
// rate's Nyquist frequency, normalised so a level stays a level.
inline double At(const std::vector<double>& x, double rate, double t) {
  constexpr double kStripRate = 172.5, kBeta = 8.0;
  const double cutoff = std::min(0.9 * kStripRate / 2, 0.9 * rate / 2) * 2 / rate;  // in cycles a sample, doubled
  const int half = static_cast<int>(std::ceil(24 / cutoff));
  const double u = t * rate;
  const long long centre = static_cast<long long>(std::floor(u));
  auto bessel0 = [](double z) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
      term *= (z / (2 * k)) * (z / (2 * k));
      sum += term;
    }
    return sum;
  };
  double sum = 0, weights = 0;
  for (long long n = centre - half; n <= centre + half; ++n) {
    double d = u - static_cast<double>(n);
    if (std::fabs(d) > half) continue;
    double arg = cutoff * d;
    double sinc = arg == 0 ? 1 : std::sin(M_PI * arg) / (M_PI * arg);
    double r = d / half;
    double w = sinc * bessel0(kBeta * std::sqrt(std::max(0.0, 1 - r * r))) / bessel0(kBeta);
    long long k = std::clamp<long long>(n, 0, static_cast<long long>(x.size()) - 1);
    sum += w * x[static_cast<std::size_t>(k)];
    weights += w;
  }
  return sum / weights;
}

// The same interpolator over a long stretch: the signal at times
// (first + i) / 172.5 s for i below count, each sample's weights worked out
// once for each phase of the grid against the signal's own.
inline std::vector<double> Resampled(const std::vector<double>& x, double rate, double first, long long count) {
  constexpr double kStripRate = 172.5, kBeta = 8.0;
  const double cutoff = std::min(0.9 * kStripRate / 2, 0.9 * rate / 2) * 2 / rate;
  const int half = static_cast<int>(std::ceil(24 / cutoff));
  auto bessel0 = [](double z) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
      term *= (z / (2 * k)) * (z / (2 * k));
      sum += term;
    }
    return sum;
  };
  std::map<long long, std::vector<double>> weightsByPhase;
  std::vector<double> out(static_cast<std::size_t>(count));
  for (long long i = 0; i < count; ++i) {
    const double u = (first + static_cast<double>(i)) / kStripRate * rate;
    const long long centre = static_cast<long long>(std::floor(u));
    std::vector<double>& w = weightsByPhase[std::llround((u - static_cast<double>(centre)) * 1e7)];
    if (w.empty()) {
      double total = 0;
      for (long long n = -half; n <= half; ++n) {
        double d = u - static_cast<double>(centre + n), arg = cutoff * d, r = d / half;
        double sinc = arg == 0 ? 1 : std::sin(M_PI * arg) / (M_PI * arg);
        w.push_back(std::fabs(d) > half ? 0 : sinc * bessel0(kBeta * std::sqrt(std::max(0.0, 1 - r * r))) / bessel0(kBeta));
        total += w.back();
      }
      for (double& v : w) v /= total;
    }
    double sum = 0;
    for (long long n = -half; n <= half; ++n)
      sum += w[static_cast<std::size_t>(n + half)] *
             x[static_cast<std::size_t>(std::clamp<long long>(centre + n, 0, static_cast<long long>(x.size()) - 1))];
    out[static_cast<std::size_t>(i)] = sum;
  }
  return out;
}

// Checks a strip of the importer (its samples 1-296 and its scale) against
// the signal x in mV at `rate`, the strip beginning at output sample
// `first` of the record: every sample within one pixel of where the
// reference puts it, held at the trace panel's edges as the importer holds.
inline void ExpectStripFollows(const importing::Car& car, const std::vector<double>& x, double rate, double first,
                               int scale, const std::string& what) {
  ASSERT_EQ(car.samples.size(), 297u) << what;
  EXPECT_EQ(car.samples[296], scale) << what;
  std::vector<double> v(296);
  for (int i = 0; i < 296; ++i) v[static_cast<std::size_t>(i)] = At(x, rate, (first + i) / 172.5);
  std::vector<double> sorted = v;
  std::nth_element(sorted.begin(), sorted.begin() + 148, sorted.end());
  const double median = sorted[148];
  int off = 0;
  double worst = 0;
  for (int i = 0; i < 296; ++i) {
    double row = std::clamp(128 - (v[static_cast<std::size_t>(i)] - median) * scale, 25.0, 240.0);
    double miss = std::fabs(car.samples[static_cast<std::size_t>(i)] - row);
    worst = std::max(worst, miss);
    off += miss > 1.0;
  }
  EXPECT_EQ(off, 0) << what << ": " << off << " samples more than a pixel from the reference (worst " << worst << ")";
}

}  // namespace reference
