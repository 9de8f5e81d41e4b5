#include "strips/scale_choice.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "formats/fail.h"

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

namespace {
// Weighs one signal's strips into tally; progress hears its share done.
bool WeighSignal(const EcgRecord& record, int signal, ScaleTally& tally, std::string& error,
                 const std::function<void(double)>& progress) {
  // The strips the whole signal makes, cut from its start as --all cuts it,
  // weighed as they will be written.
  const long long strips = StripsFrom(record.signals[static_cast<std::size_t>(signal)], 0);
  auto weigh = [&](long long, std::span<const double> millivolts, double baseline, std::string&) {
    TallyStrip(tally, millivolts, baseline);
    return true;
  };
  return strips <= 0 || ResampleStrips(record, signal, 0, strips, progress, weigh, error);
}

// Signals side by side pay only where there is much to read: a few
// minutes of a record weigh in milliseconds.
constexpr double kSamplesWorthThreads = 4e6;
constexpr unsigned kMostWorkers = 4;
}  // namespace

bool ChooseRecordScale(const EcgRecord& record, ScaleChoice& out, std::string& error,
                       const std::function<void(double)>& progress, const RecordOpener& reopen) {
  std::vector<int> signals;
  double samples = 0;
  for (std::size_t i = 0; i < record.signals.size(); ++i)
    if (GivesStrips(record.signals[i])) {
      signals.push_back(static_cast<int>(i));
      samples += static_cast<double>(record.signals[i].length);
    }
  // Each worker reads its own copy of the record, opened here, one after
  // another, since a reader's library may keep a table of its open files;
  // the first worker takes the record itself. A copy that cannot be opened
  // leaves fewer workers.
  struct Worker {
    EcgRecord copy;
    ScaleTally tally;
    std::string error;
    bool ok = true;
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned wanted = std::min<unsigned>({kMostWorkers, cores, static_cast<unsigned>(signals.size())});
  std::vector<Worker> team(1);
  if (reopen && samples >= kSamplesWorthThreads)
    while (team.size() < wanted) {
      Worker w;
      std::string ignored;
      if (!reopen(w.copy, ignored)) break;
      team.push_back(std::move(w));
    }
  if (team.size() < 2) {
    for (std::size_t k = 0; k < signals.size(); ++k) {
      auto share = [&](double s) {
        if (progress) progress((static_cast<double>(k) + s) / static_cast<double>(signals.size()));
      };
      if (!WeighSignal(record, signals[k], team[0].tally, error, share)) return false;
    }
    out = ChooseFromTally(team[0].tally);
    return true;
  }
  // Signals are handed out in turn; each worker keeps its own tally and
  // reason.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&](unsigned w) {
    Worker& me = team[w];
    const EcgRecord& r = w == 0 ? record : me.copy;
    for (std::size_t k; !failed && (k = next++) < signals.size();) {
      auto share = [&](double s) {
        if (progress && w == 0) progress((static_cast<double>(k) + s) / static_cast<double>(signals.size()));
      };
      if (!WeighSignal(r, signals[k], me.tally, me.error, share)) {
        me.ok = false;
        failed = true;
      }
    }
  };
  std::vector<std::thread> threads;
  // Where no thread can be started (a build without them) the workers
  // that run take every signal.
  try {
    for (unsigned w = 1; w < team.size(); ++w) threads.emplace_back(work, w);
  } catch (const std::system_error&) {
  }
  work(0);
  for (std::thread& t : threads) t.join();
  ScaleTally tally;
  for (Worker& w : team) {
    if (!w.ok) return Fail(error, w.error);
    for (std::size_t i = 0; i < tally.fits.size(); ++i) tally.fits[i] += w.tally.fits[i];
  }
  out = ChooseFromTally(tally);
  return true;
}
