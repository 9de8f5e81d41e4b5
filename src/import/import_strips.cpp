#include "import/import_strips.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "cli/quote.h"
#include "formats/cardiogram_writer.h"
#include "formats/record_bytes.h"
#include "formats/record_files.h"
#include "formats/record_registry.h"
#include "import/strip_names.h"
#include "strips/scale_cache.h"
#include "strips/scale_choice.h"
#include "strips/strips.h"

namespace {

// Every line said names the record's own texts (labels, names, units) with
// their control characters escaped, so none reaches the terminal raw.
int Fail(std::ostream& err, const std::string& message) {
  err << "velmor-import: " << Escaped(message) << "\n";
  return kImportBadInput;
}

std::string Duration(double seconds) {
  long long whole = static_cast<long long>(seconds);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%06.3f", whole / 3600, whole / 60 % 60, seconds - static_cast<double>(whole / 60 * 60));
  return buf;
}

// A bar on a terminal, redrawn when the share done moves by a percent.
struct Progress {
  std::ostream& err;
  bool shown = false;
  int last = -1;
  void operator()(double share) {
    int percent = static_cast<int>(share * 100);
    if (percent == last) return;
    last = percent;
    shown = true;
    int filled = percent * 40 / 100;
    char line[16];
    std::snprintf(line, sizeof line, "] %3d%%", percent);
    err << "\rvelmor-import: [" << std::string(static_cast<std::size_t>(filled), '#')
        << std::string(static_cast<std::size_t>(40 - filled), ' ') << line << std::flush;
  }
  void Clear() {
    if (shown) err << "\r\033[K" << std::flush;
  }
};

int OpenInput(const ImportRequest& o, std::ostream& err, EcgRecord& record) {
  const RecordReader* reader = FindRecordReader(o.input);
  std::string error;
  bool ok;
  if (!reader && o.rate > 0) {
    ok = OpenTextColumn(o.input, o.rate, record, error);
  } else {
    if (reader && o.rate > 0)
      return Fail(err, "--rate is for a text column; " + std::string(reader->what) + " gives its own rate");
    ok = OpenRecord(o.input, record, error);
    if (!ok && !reader && IsRegularFile(o.input)) error += "; a text column needs --rate";
  }
  // A record whose header says its files are damaged is refused whole.
  if (ok && record.verify) ok = record.verify(error);
  if (ok && !record.warning.empty()) err << "velmor-import: warning: " << Escaped(record.warning) << "\n";
  return ok ? -1 : Fail(err, error);
}

// A share as a percentage cut (never rounded up) to two decimals, so that
// 99.899 % never reads as 99.90 %.
std::string SharePercent(double share) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f %%", std::floor(share * 10000) / 100);
  return buf;
}

std::string SignalList(const EcgRecord& r) {
  std::string s;
  for (std::size_t i = 0; i < r.signals.size(); ++i)
    s += (i ? ", " : "") + std::to_string(i + 1) + " " + r.signals[i].label;
  return s;
}

// --list: the signals, each with the scale it would be imported at, then
// the patient fields the record holds.
int ListRecord(const ImportRequest& o, const EcgRecord& record, ImportRun& run) {
  // The scale every signal would be imported at, the record's one; none
  // for what is not a voltage.
  std::optional<ScaleChoice> choice;
  for (std::size_t i = 0; i < record.signals.size(); ++i) {
    const EcgSignal& s = record.signals[i];
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "\t%g/s\t%lld samples\t", s.rate, s.length);
    run.out << i + 1 << "\t" << Escaped(s.label) << numbers << (s.unit.empty() ? "mV" : Escaped(s.unit));
    if (MillivoltsPer(s.unit) != 0 && s.length > 0) {
      std::string error;
      if (!choice) {
        choice = ScaleChoice{static_cast<int>(o.scale)};
        if (!o.haveScale && !RecordScale(o.input, record, *choice, error)) {
          run.out << std::flush;
          return Fail(run.err, error);
        }
      }
      run.out << "\tscale " << choice->scale << " px/mV";
    }
    run.out << "\n";
  }
  run.out << FactsListing(record.facts, record.name, Escaped);
  return kImportDone;
}

}  // namespace

int ImportStrips(const ImportRequest& o, ImportRun& run) {
  std::ostream& err = run.err;
  EcgRecord record;
  if (int code = OpenInput(o, err, record); code >= 0) return code;
  if (o.list) return ListRecord(o, record, run);

  int signal = ChooseSignal(record, o.signal);
  if (signal < 0) return Fail(err, "no signal \"" + o.signal + "\" in " + o.input + " (it has " + SignalList(record) + ")");
  const EcgSignal& sig = record.signals[static_cast<std::size_t>(signal)];
  if (MillivoltsPer(sig.unit) == 0)
    return Fail(err, "signal " + std::to_string(signal + 1) + " (" + sig.label + ") is in " + sig.unit + ", not a voltage");
  if (sig.rate <= 0 || sig.length <= 0) return Fail(err, "signal " + sig.label + " holds no samples");

  // The first strip begins at the quarter of the workstation's sample
  // nearest the time asked for (at most 0.7 ms from it), counted from the
  // record's start, as the record folders' strips do; so does each start
  // of a --step.
  const long long first = std::llround(o.start * kStripRate * kQuarters);
  const long long step = o.step > 0 ? std::llround(o.step * kStripRate * kQuarters) : kStripSamples * kQuarters;
  long long room = StripsFrom(sig, first);
  if (room > 0) room = (LastQuarter(sig) - first - (kStripSamples - 1) * kQuarters) / step + 1;
  auto seconds = [](long long quarters) { return static_cast<double>(quarters) / (kStripRate * kQuarters); };
  const double length = static_cast<double>(sig.length) / sig.rate;
  if (room == 0)
    return Fail(err, "--start " + Duration(o.start) + " leaves less than one strip (1.716 s) before the record ends at " +
                         Duration(length));
  const long long count = o.all ? room : o.count;
  if (count > room)
    return Fail(err, "the record holds " + std::to_string(room) + " whole strip" + (room == 1 ? "" : "s") + " from " +
                         Duration(o.start) + ", not " + std::to_string(count));

  // The texts every strip shares are checked before anything is written, so
  // a text the file cannot hold stops the run with no file left behind.
  {
    PatientHeader header;
    std::string error;
    if (!StripHeader(record.facts, o.header, seconds(first), header, error)) return Fail(err, error);
  }

  // Without --scale the record chooses its own, the one its folders show
  // it at; said once the strips stand. A run of every strip from the start
  // of a record's only signal makes the very strips the choice weighs: they
  // are weighed as they are written at the ladder's top, and made again
  // only where the record chooses a smaller step. The cache may know the
  // choice already.
  const std::string cacheDir = ScaleCacheDirectory();
  const std::string identity = o.haveScale ? std::string() : RecordIdentity(o.input, record);
  std::optional<ScaleChoice> known = CachedScale(cacheDir, identity);
  const bool onlySignal = std::count_if(record.signals.begin(), record.signals.end(), GivesStrips) == 1;
  const bool weighWhileWriting = !o.haveScale && !known && onlySignal && first == 0 && step == kStripSamples * kQuarters &&
                                 count == StripsFrom(sig, 0);
  int scale = o.haveScale ? static_cast<int>(o.scale) : kScaleLadder.front();
  ScaleChoice choice;
  if (known) {
    choice = *known;
    scale = choice.scale;
  } else if (!o.haveScale && !weighWhileWriting) {
    std::string error;
    if (!RecordScale(o.input, record, choice, error)) return Fail(err, error);
    scale = choice.scale;
  }

  // Names are found, and the ones to replace checked, before anything is
  // written; the strips are then made and written one after another.
  const DirectoryNames taken = NamesInDirectory(o.out);
  StripNames names(record.name, count, taken, o.force);
  if (!names.Enough()) return Fail(err, "no 8.3 names are left for so many strips in " + o.out);
  StripBatch batch(o.out, taken, o.force, o.fault, run.interrupted);
  std::string error;
  if (!batch.CheckTargets(names, count, error) || !batch.Begin(error)) {
    err << "velmor-import: " << Escaped(error) << "\n";
    return kImportWriteFailed;
  }
  if (run.onWriting) run.onWriting();

  Progress progress{err};
  const bool showProgress = run.progress && count > 20;
  long long clippedSamples = 0, clippedStrips = 0;
  ScaleTally tally;
  // Strip k, made: its header, its trace, and its file in the run's batch.
  auto add = [&](long long k, std::span<const double> millivolts, double baseline, std::string& why) {
    PatientHeader header;
    if (!StripHeader(record.facts, o.header, seconds(first + k * step), header, why))
      return false;
    if (weighWhileWriting) TallyStrip(tally, millivolts, baseline);
    SampleTrace trace;
    const long long clipped = StripTrace(millivolts, baseline, scale, trace);
    clippedSamples += clipped;
    clippedStrips += clipped > 0;
    return batch.Add(names.Next(), CardiogramBytes(header, trace), why);
  };
  auto makeAll = [&] {
    names.Restart();
    clippedSamples = clippedStrips = 0;
    if (step == kStripSamples * kQuarters)
      return ResampleStrips(record, signal, first, count,
                            showProgress ? std::function<void(double)>(std::ref(progress)) : nullptr, add, error);
    // Strips that overlap are made one by one, each from its own start, as
    // the workstation's record folders make them.
    for (long long k = 0; k < count; ++k) {
      if (!ResampleStrips(
              record, signal, first + k * step, 1, nullptr,
              [&](long long, std::span<const double> mv, double baseline, std::string& why) { return add(k, mv, baseline, why); },
              error))
        return false;
      if (showProgress) progress(static_cast<double>(k + 1) / static_cast<double>(count));
    }
    return true;
  };
  bool made = makeAll();
  if (made && weighWhileWriting) {
    choice = ChooseFromTally(tally);
    KeepScale(cacheDir, identity, o.input, choice);
    if (choice.scale != scale) {
      scale = choice.scale;
      batch.Abandon();
      made = batch.Begin(error) && makeAll();
    }
  }
  progress.Clear();
  if (made) made = batch.Commit(names, count, error);
  if (!made) {
    if (run.interrupted) {
      // The run's own files are gone; the signal ends it as it would have.
      batch.Abandon();
      return -static_cast<int>(run.interrupted);
    }
    if (batch.WriteFailed()) {
      err << "velmor-import: " << Escaped(error) << "\n";
      return kImportWriteFailed;
    }
    return Fail(err, o.input + ": " + error);
  }
  names.Restart();
  for (long long k = 0; k < count; ++k) run.out << names.Next() << "\n";
  if (!o.haveScale)
    err << "velmor-import: "
        << Escaped("scale " + std::to_string(scale) + " px/mV chosen for the record (all its signals): " +
                   (choice.fitShare >= kScaleFitShare ? "" : "the smallest step, and only ") +
                   SharePercent(choice.fitShare) + " of its samples stay within the trace panel")
        << "\n";
  if (clippedSamples > 0)
    err << "velmor-import: " << clippedSamples << " sample" << (clippedSamples == 1 ? "" : "s") << " in " << clippedStrips
        << " strip" << (clippedStrips == 1 ? "" : "s") << " clipped to the trace panel (rows " << kLowestSample << "-"
        << kHighestSample << "); a smaller --scale keeps them\n";
  return kImportDone;
}
