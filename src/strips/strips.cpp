#include "strips/strips.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <tuple>
#include <type_traits>
#include <utility>

#include "formats/fail.h"
#include "strips/scale_choice.h"
#include "strips/soxr_library.h"

namespace {
// The input step after which the output grid comes back to the same phase:
// q input samples give a whole number of output samples. Rates are decimal
// numbers in every format read, so a power of ten makes them whole. 0 when
// the cycle is too long to be worth using.
long long PhaseCycle(double rate) {
  for (long long d = 1; d <= 1000000; d *= 10) {
    double n = std::round(rate * static_cast<double>(d));
    if (std::fabs(rate * static_cast<double>(d) - n) > 1e-6 * static_cast<double>(d) || n <= 0) continue;
    long long num = 345 * d, den = 2 * static_cast<long long>(n);  // ratio = num / den
    long long q = den / std::gcd(num, den);
    return static_cast<double>(q) <= 60 * rate ? q : 0;
  }
  return 0;
}

// The most a strip maker changes a rate by, either way: beyond any rate of
// an ECG record.
constexpr double kMaxRatio = 256;

long long FloorDiv(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
__int128 FloorDiv128(__int128 a, __int128 b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// x with x * a = 1 modulo m, for a and m without a common factor.
long long InverseModulo(long long a, long long m) {
  long long r0 = m, r1 = a % m, t0 = 0, t1 = 1;
  while (r1 != 0) {
    const long long q = r0 / r1;
    std::tie(r0, r1) = std::pair(r1, r0 - q * r1);
    std::tie(t0, t1) = std::pair(t1, t0 - q * t1);
  }
  return ((t0 % m) + m) % m;
}

}  // namespace

long long OutputSamples(const EcgSignal& s) {
  if (s.length <= 0 || s.rate <= 0) return 0;
  return static_cast<long long>(std::floor(static_cast<double>(s.length - 1) * kStripRate / s.rate + 1e-9)) + 1;
}

bool GivesStrips(const EcgSignal& s) {
  if (MillivoltsPer(s.unit) == 0 || !std::isfinite(s.rate) || s.rate <= 0 || s.length <= 0) return false;
  const double ratio = kStripRate / s.rate;
  if (ratio < 1 / kMaxRatio || ratio > kMaxRatio) return false;
  // Longer than a thousand years of samples is no record.
  if (static_cast<double>(s.length) * ratio > 5e12) return false;
  return OutputSamples(s) >= kStripSamples;
}

long long LastQuarter(const EcgSignal& s) {
  if (s.length <= 0 || s.rate <= 0) return -1;
  return static_cast<long long>(std::floor(static_cast<double>(s.length - 1) * kStripRate / s.rate * kQuarters + 1e-9));
}

long long StripsFrom(const EcgSignal& s, long long first) {
  // A strip's last sample lies 295 samples after its first.
  const long long room = LastQuarter(s) - first - (kStripSamples - 1) * kQuarters;
  return first < 0 || room < 0 ? 0 : room / (kStripSamples * kQuarters) + 1;
}

bool ResampleStrips(const EcgRecord& record, int signal, long long first, long long count,
                    const std::function<void(double)>& progress, const StripSink& sink, std::string& error) {
  const EcgSignal& sig = record.signals[static_cast<std::size_t>(signal)];
  const double ratio = kStripRate / sig.rate;
  if (ratio < 1.0 / kMaxRatio || ratio > kMaxRatio)
    return Fail(error, "a sampling rate of " + std::to_string(sig.rate) + " per second cannot be resampled");
  // SoX's resampler at its high quality (linear phase, 20 bits: far finer
  // than a pixel), its latency taken off, so output k lies at input time
  // k / ratio.
  const SoxrCalls* soxr = LoadSoxr(error);
  if (!soxr) return false;
  soxr_error_t fault = nullptr;
  const soxr_quality_spec_t quality = soxr->qualitySpec(SOXR_HQ, 0);
  std::unique_ptr<std::remove_pointer_t<soxr_t>, decltype(soxr->destroy)> src(
      soxr->create(sig.rate, kStripRate, 1, &fault, nullptr, &quality, nullptr), soxr->destroy);
  if (!src) return Fail(error, std::string("resampler: ") + soxr_strerror(fault));

  // Output sample k of the resampler lies at input time anchor + k / ratio,
  // at output time anchor * ratio + k. The anchor is a whole input sample a
  // little before the first strip, so the filter has settled when the strip
  // begins, chosen so that the outputs fall where the strip starts: in the
  // ratio num / cycle in lowest terms, anchor * num is the start's phase
  // (in cycle-ths of a sample) modulo cycle. Before the record's start and
  // after its end the first and last values are held.
  const long long cycle = PhaseCycle(sig.rate);
  long long anchor = 0, anchorOut = 0, start = 0;  // start, anchorOut: whole output samples
  if (cycle > 0) {
    const long long num = std::llround(ratio * static_cast<double>(cycle));
    // The start in cycle-ths of a sample, to the nearest the rates reach.
    const __int128 at = FloorDiv128(static_cast<__int128>(first) * cycle * 2 + kQuarters, 2 * kQuarters);
    start = static_cast<long long>(FloorDiv128(at, cycle));
    const long long phase = static_cast<long long>(at - static_cast<__int128>(start) * cycle);
    const long long offset = static_cast<long long>(static_cast<__int128>(phase) * InverseModulo(num, cycle) % cycle);
    const double margin = std::max(2.0 * sig.rate, 1024.0);
    const auto before = static_cast<long long>(std::floor(static_cast<double>(start) / ratio - margin));
    anchor = FloorDiv(before - offset, cycle) * cycle + offset;
    anchorOut = static_cast<long long>(FloorDiv128(static_cast<__int128>(anchor) * num, cycle));
  } else {
    start = FloorDiv(2 * first + kQuarters, 2 * kQuarters);
  }
  const long long wanted = count * kStripSamples;

  std::vector<double> edge(1);
  if (!record.read(signal, 0, edge, error)) return false;
  const double firstValue = edge[0];
  if (!record.read(signal, sig.length - 1, edge, error)) return false;
  const double lastValue = edge[0];

  constexpr long long kBlock = 8192;
  std::vector<double> in(kBlock);
  std::vector<float> inF(kBlock), outF(static_cast<std::size_t>(kBlock * ratio) + 64);
  std::vector<double> strip(kStripSamples), sorted(kStripSamples);
  // Outputs come in order, so each strip is finished as its last sample
  // arrives and only one is held in millivolts.
  auto finish = [&](long long k) {
    // The baseline is the strip's median: most of a heart cycle lies on the
    // isoelectric line, and the median is not pulled by the waves.
    sorted = strip;
    std::nth_element(sorted.begin(), sorted.begin() + kStripSamples / 2, sorted.end());
    return sink(k, strip, sorted[kStripSamples / 2], error);
  };
  long long produced = 0;  // resampler outputs so far
  long long pos = anchor;
  const auto inputEnd = static_cast<long long>(static_cast<double>(start + wanted) / ratio);
  const long long feedLimit = sig.length + static_cast<long long>(10 * sig.rate) + 100000;
  while (produced + anchorOut < start + wanted) {
    if (pos > feedLimit) return Fail(error, "resampler gave too few samples");
    // The part of this block inside the record is read; the rest is held.
    long long from = std::clamp(pos, 0LL, sig.length), to = std::clamp(pos + kBlock, 0LL, sig.length);
    if (to > from && !record.read(signal, from, std::span<double>(in.data() + (from - pos), to - from), error))
      return false;
    for (long long i = 0; i < kBlock; ++i)
      inF[i] = static_cast<float>(pos + i < 0 ? firstValue : pos + i >= sig.length ? lastValue : in[i]);
    long long fed = 0;
    for (;;) {
      std::size_t used = 0, made = 0;
      if (soxr_error_t e = soxr->process(src.get(), inF.data() + fed, static_cast<std::size_t>(kBlock - fed), &used,
                                        outF.data(), outF.size(), &made))
        return Fail(error, std::string("resampler: ") + e);
      for (std::size_t k = 0; k < made; ++k) {
        long long j = anchorOut + produced + static_cast<long long>(k) - start;
        if (j < 0 || j >= wanted) continue;
        strip[static_cast<std::size_t>(j % kStripSamples)] = outF[k];
        if (j % kStripSamples == kStripSamples - 1 && !finish(j / kStripSamples)) return false;
      }
      produced += static_cast<long long>(made);
      fed += static_cast<long long>(used);
      if (fed >= kBlock || (used == 0 && made == 0)) break;
    }
    pos += kBlock;
    if (progress && inputEnd > anchor)
      progress(std::clamp(static_cast<double>(pos - anchor) / static_cast<double>(inputEnd - anchor), 0.0, 1.0));
  }

  return true;
}

long long StripTrace(std::span<const double> millivolts, double baseline, int scale, SampleTrace& trace) {
  long long clipped = 0;
  for (std::size_t i = 0; i < millivolts.size() && i < kStripSamples; ++i) {
    // A rise goes up the screen, where rows grow downward.
    // Held in floating point first, so that no value, however wild, reaches
    // a rounding it would overflow.
    const double offset = std::clamp((millivolts[i] - baseline) * scale, -1e6, 1e6);
    long long row = kBaselineRow - std::llround(std::isnan(offset) ? 0.0 : offset);
    // The panel's edge rows say that a sample was held there: one that went
    // beyond is held on the nearer edge, and one that only rounds onto an
    // edge is drawn a row inward, so that the edges never claim a clipping
    // that did not happen.
    if (row < kLowestSample || row > kHighestSample) {
      ++clipped;
      row = std::clamp<long long>(row, kLowestSample, kHighestSample);
    } else {
      row = std::clamp<long long>(row, kLowestSample + 1, kHighestSample - 1);
    }
    trace.s[i + 1] = static_cast<std::int16_t>(row);
  }
  trace.s[297] = static_cast<std::int16_t>(scale);
  return clipped;
}

bool MakeStrips(const EcgRecord& record, int signal, long long first, long long count, int scale,
                const std::function<void(double)>& progress, Strips& out, std::string& error) {
  out = Strips{};
  out.traces.resize(static_cast<std::size_t>(count));
  return ResampleStrips(record, signal, first, count, progress,
                        [&](long long k, std::span<const double> millivolts, double baseline, std::string&) {
                          const int own = scale == kScaleOfEachStrip ? StripScale(millivolts, baseline) : scale;
                          long long clipped =
                              StripTrace(millivolts, baseline, own, out.traces[static_cast<std::size_t>(k)]);
                          out.clippedSamples += clipped;
                          out.clippedStrips += clipped > 0;
                          return true;
                        },
                        error);
}
