// velmor-import: cuts an EDF, EDF+ or WFDB record, or a text column of
// values, into cardiogram files the workstation opens.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cardiogram_writer.h"
#include "cli/command_line.h"
#include "cli/quote.h"
#include "formats/record_bytes.h"
#include "formats/record_files.h"
#include "formats/record_registry.h"
#include "strips/header_texts.h"
#include "strips/scale_cache.h"
#include "strips/scale_choice.h"
#include "import/strip_batch.h"
#include "import/strip_names.h"
#include "strips/strips.h"
#include "program_version.h"


namespace {
constexpr int kBadInput = 2;
constexpr int kWriteFailed = 1;

constexpr std::string_view kUsage = R"(Usage: velmor-import [options] INPUT

Cuts an ECG record into cardiogram files (.car) for the Velmor workstation:
strips of 296 samples at 172.5 per second (1.716 s each), one signal each.

INPUT is an EDF, EDF+, BDF or BDF+ file, a WFDB record (its .hea file, or
its path without extension; multi-segment records too), a GDF, HL7 aECG,
SCP-ECG or DICOM waveform file, or a text column of values in mV (one a
line) with --rate.

  --signal NAME|N     the signal to import, by name or number from 1
                      (default: lead II, else MLII, else the first signal)
  --list              list the record's signals, then the patient fields it
                      holds, and exit
  --start TIME        where the first strip begins: seconds, or hh:mm:ss
                      (default 0)
  --count N           how many consecutive strips (default 1)
  --all               every whole strip from the start to the record's end
  --step TIME         from one strip's start to the next: seconds, or hh:mm:ss
                      (default one strip, 1.716 s; less makes strips overlap)
  --rate HZ           the sampling rate of a text column
  --scale PX          pixels per millivolt, 1 to 999 (default: the largest
                      of 60, 50, 40, 30, 25, 20, 15, 10, 5 at which 99.9 %
                      of the signal's samples stay on the trace panel)
  --name, --sex, --age, --record-number, --doctor, --date, --time TEXT
                      the header texts (default: what the record holds; the
                      date and time of each strip's start)
  --out DIR           where the files go (default: the current directory)
  --force             number the files from 1 and replace files of those names
  --help              this text
  --version           the version

The names of the files written go to standard output, one a line. Exit
codes: 0 done; 2 bad input (an unknown option, a missing, truncated or
malformed record, a start past its end), with one line on standard error and
no file written; 1 when a file cannot be written. See velmor-import(1) and
the README.
)";

// The signal that asks the run to stop, 0 while none has come. A handler
// may only set a flag; the strip batch looks at it between its steps and
// undoes what it did before the run ends by that signal.
volatile std::sig_atomic_t gInterrupted = 0;

void OnSignal(int sig) { gInterrupted = sig; }

void CatchSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

// Every line said names the record's own texts (labels, names, units) with
// their control characters escaped, so none reaches the terminal raw.
int Fail(const std::string& message) {
  std::cerr << "velmor-import: " << Escaped(message) << "\n";
  return kBadInput;
}

bool ParseCount(std::string_view s, long long& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool ParseNumber(const std::string& s, double& out) {
  if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}

// Seconds, or [hh:]mm:ss with an optional fraction on the seconds.
bool ParseStart(const std::string& s, double& out) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t k; (k = s.find(':', from)) != std::string::npos; from = k + 1) parts.push_back(s.substr(from, k - from));
  parts.push_back(s.substr(from));
  if (parts.size() > 3) return false;
  double total = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    double v = 0;
    bool last = i + 1 == parts.size();
    if (!ParseNumber(parts[i], v) || (!last && parts[i].find('.') != std::string::npos)) return false;
    if (i > 0 && v >= 60) return false;
    total = total * 60 + v;
  }
  out = total;
  return true;
}

std::string Duration(double seconds) {
  long long whole = static_cast<long long>(seconds);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%06.3f", whole / 3600, whole / 60 % 60, seconds - static_cast<double>(whole / 60 * 60));
  return buf;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A bar on a terminal, redrawn when the share done moves by a percent.
struct Progress {
  bool shown = false;
  int last = -1;
  void operator()(double share) {
    int percent = static_cast<int>(share * 100);
    if (percent == last) return;
    last = percent;
    shown = true;
    int filled = percent * 40 / 100;
    std::fprintf(stderr, "\rvelmor-import: [%s%s] %3d%%", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(40 - filled), ' ').c_str(), percent);
    std::fflush(stderr);
  }
  void Clear() {
    if (shown) std::fprintf(stderr, "\r\033[K");
  }
};

struct Options {
  std::string input, signal, out = ".";
  double start = 0;
  double step = 0;  // 0: strips follow each other without overlap
  long long count = 1;
  bool all = false, haveCount = false, haveScale = false, force = false, list = false;
  double rate = 0;
  long long scale = 60;
  HeaderChoices header;
};

Refusal TakeStart(Options& o, const std::string& v) {
  if (!ParseStart(v, o.start)) return "--start wants seconds or hh:mm:ss, not \"" + v + "\"";
  return {};
}

Refusal TakeStep(Options& o, const std::string& v) {
  if (!ParseStart(v, o.step) || std::llround(o.step * kStripRate) < 1 || o.step > 1e6)
    return "--step wants seconds or hh:mm:ss of at least one sample (0.006 s), not \"" + v + "\"";
  return {};
}

Refusal TakeCount(Options& o, const std::string& v) {
  if (!ParseCount(v, o.count) || o.count < 1 || o.count > 10000000)
    return "--count wants a whole number from 1, not \"" + v + "\"";
  o.haveCount = true;
  return {};
}

Refusal TakeRate(Options& o, const std::string& v) {
  if (!ParseNumber(v, o.rate) || !(o.rate >= kMinRate && o.rate <= kMaxRate))
    return "--rate wants samples per second from 1 to 100000, not \"" + v + "\"";
  return {};
}

Refusal TakeScale(Options& o, const std::string& v) {
  if (!ParseCount(v, o.scale) || o.scale < 1 || o.scale > 999)
    return "--scale wants pixels per millivolt from 1 to 999, not \"" + v + "\"";
  o.haveScale = true;
  return {};
}

Refusal TakeOut(Options& o, const std::string& v) {
  if (!IsDirectory(v)) return "--out " + v + ": no such directory";
  if (access(v.c_str(), W_OK | X_OK) != 0) return "--out " + v + ": cannot be written";
  o.out = v;
  return {};
}

// An argument that names no option is the INPUT; one that looks like an
// option is a mistake.
Refusal TakeInput(Options& o, std::string_view arg) {
  if (arg.size() > 2 && arg.substr(0, 2) == "--") return "unknown option " + std::string(arg) + " (see --help)";
  if (!o.input.empty()) return "give one INPUT, not \"" + o.input + "\" and \"" + std::string(arg) + "\"";
  o.input = arg;
  return {};
}

Refusal Answer(std::string_view text) {
  std::cout << text;
  return {};
}

std::vector<CommandOption> OptionTable(Options& o) {
  const auto value = OptionTakes::kValue, none = OptionTakes::kNothing, answer = OptionTakes::kAnswer;
  const auto into = [&o](Refusal (*take)(Options&, const std::string&)) {
    return [&o, take](const std::string& v) { return take(o, v); };
  };
  const auto set = [](auto& field) {
    return [&field](const std::string& v) {
      field = v;
      return Refusal();
    };
  };
  const auto on = [](bool& flag) {
    return [&flag](const std::string&) {
      flag = true;
      return Refusal();
    };
  };
  return {
      {"--help", answer, [](const std::string&) { return Answer(kUsage); }},
      {"--version", answer, [](const std::string&) { return Answer("velmor-import (Velmor) " + std::string(kVersion) + "\n"); }},
      {"--all", none, on(o.all)},
      {"--force", none, on(o.force)},
      {"--list", none, on(o.list)},
      {"--signal", value, set(o.signal)},
      {"--start", value, into(TakeStart)},
      {"--step", value, into(TakeStep)},
      {"--count", value, into(TakeCount)},
      {"--rate", value, into(TakeRate)},
      {"--scale", value, into(TakeScale)},
      {"--out", value, into(TakeOut)},
      {"--name", value, set(o.header.name)},
      {"--sex", value, set(o.header.sex)},
      {"--age", value, set(o.header.age)},
      {"--record-number", value, set(o.header.recordNumber)},
      {"--doctor", value, set(o.header.doctor)},
      {"--date", value, set(o.header.date)},
      {"--time", value, set(o.header.time)},
  };
}

// Reads the command line; -1 to go on, else the exit code.
int ParseOptions(int argc, char** argv, Options& o) {
  const CommandLineRead read = ReadCommandLine({argv + 1, argv + argc}, OptionTable(o),
                                               [&o](std::string_view arg) { return TakeInput(o, arg); });
  if (read.answered) return 0;
  if (!read.refusal.empty()) return Fail(read.refusal);
  if (o.input.empty()) return Fail("no INPUT given (see --help)");
  if (o.all && o.haveCount) return Fail("give --count or --all, not both");
  return -1;
}

int OpenInput(const Options& o, EcgRecord& record) {
  const RecordReader* reader = FindRecordReader(o.input);
  std::string error;
  bool ok;
  if (!reader && o.rate > 0) {
    ok = OpenTextColumn(o.input, o.rate, record, error);
  } else {
    if (reader && o.rate > 0)
      return Fail("--rate is for a text column; " + std::string(reader->what) + " gives its own rate");
    ok = OpenRecord(o.input, record, error);
    if (!ok && !reader && IsRegularFile(o.input)) error += "; a text column needs --rate";
  }
  // A record whose header says its files are damaged is refused whole.
  if (ok && record.verify) ok = record.verify(error);
  if (ok && !record.warning.empty()) std::cerr << "velmor-import: warning: " << Escaped(record.warning) << "\n";
  return ok ? -1 : Fail(error);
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
}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (int code = ParseOptions(argc, argv, o); code >= 0) return code;
  EcgRecord record;
  if (int code = OpenInput(o, record); code >= 0) return code;

  if (o.list) {
    // The scale every signal would be imported at, the record's one; none
    // for what is not a voltage.
    std::optional<ScaleChoice> choice;
    for (std::size_t i = 0; i < record.signals.size(); ++i) {
      const EcgSignal& s = record.signals[i];
      std::printf("%zu\t%s\t%g/s\t%lld samples\t%s", i + 1, Escaped(s.label).c_str(), s.rate, s.length,
                  s.unit.empty() ? "mV" : Escaped(s.unit).c_str());
      if (MillivoltsPer(s.unit) != 0 && s.length > 0) {
        std::string error;
        if (!choice) {
          choice = ScaleChoice{static_cast<int>(o.scale)};
          if (!o.haveScale && !RecordScale(o.input, record, *choice, error)) {
            std::fflush(stdout);
            return Fail(o.input + ": " + error);
          }
        }
        std::printf("\tscale %d px/mV", choice->scale);
      }
      std::printf("\n");
    }
    std::fputs(FactsListing(record.facts, record.name, Escaped).c_str(), stdout);
    return 0;
  }

  int signal = ChooseSignal(record, o.signal);
  if (signal < 0) return Fail("no signal \"" + o.signal + "\" in " + o.input + " (it has " + SignalList(record) + ")");
  const EcgSignal& sig = record.signals[static_cast<std::size_t>(signal)];
  if (MillivoltsPer(sig.unit) == 0)
    return Fail("signal " + std::to_string(signal + 1) + " (" + sig.label + ") is in " + sig.unit + ", not a voltage");
  if (sig.rate <= 0 || sig.length <= 0) return Fail("signal " + sig.label + " holds no samples");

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
    return Fail("--start " + Duration(o.start) + " leaves less than one strip (1.716 s) before the record ends at " +
                Duration(length));
  const long long count = o.all ? room : o.count;
  if (count > room)
    return Fail("the record holds " + std::to_string(room) + " whole strip" + (room == 1 ? "" : "s") + " from " +
                Duration(o.start) + ", not " + std::to_string(count));

  // The texts every strip shares are checked before anything is written, so
  // a text the file cannot hold stops the run with no file left behind.
  {
    PatientHeader header;
    std::string error;
    if (!StripHeader(record.facts, o.header, seconds(first), header, error)) return Fail(error);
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
    if (!RecordScale(o.input, record, choice, error)) return Fail(o.input + ": " + error);
    scale = choice.scale;
  }

  // Names are found, and the ones to replace checked, before anything is
  // written; the strips are then made and written one after another.
  const DirectoryNames taken = NamesInDirectory(o.out);
  StripNames names(record.name, count, taken, o.force);
  if (!names.Enough()) return Fail("no 8.3 names are left for so many strips in " + o.out);
  StripBatch batch(o.out, taken, o.force, ParseInjectedFault(std::getenv("VELMOR_IMPORT_FAULT")), gInterrupted);
  std::string error;
  if (!batch.CheckTargets(names, count, error) || !batch.Begin(error)) {
    std::cerr << "velmor-import: " << Escaped(error) << "\n";
    return kWriteFailed;
  }
  CatchSignals();

  Progress progress;
  const bool showProgress = isatty(STDERR_FILENO) && count > 20;
  long long clippedSamples = 0, clippedStrips = 0;
  ScaleTally tally;
  // Strip k, made: its header, its trace, and its file in the run's batch.
  auto add = [&](long long k, std::span<const double> millivolts, double baseline, std::string& err) {
    PatientHeader header;
    if (!StripHeader(record.facts, o.header, seconds(first + k * step), header, err))
      return false;
    if (weighWhileWriting) TallyStrip(tally, millivolts, baseline);
    SampleTrace trace;
    const long long clipped = StripTrace(millivolts, baseline, scale, trace);
    clippedSamples += clipped;
    clippedStrips += clipped > 0;
    return batch.Add(names.Next(), CardiogramBytes(header, trace), err);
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
              [&](long long, std::span<const double> mv, double baseline, std::string& err) { return add(k, mv, baseline, err); },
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
    if (gInterrupted) {
      // The run's own files are gone; the signal ends it as it would have.
      batch.Abandon();
      std::signal(gInterrupted, SIG_DFL);
      std::raise(gInterrupted);
    }
    if (batch.WriteFailed()) {
      std::cerr << "velmor-import: " << Escaped(error) << "\n";
      return kWriteFailed;
    }
    return Fail(o.input + ": " + error);
  }
  names.Restart();
  for (long long k = 0; k < count; ++k) std::cout << names.Next() << "\n";
  if (!o.haveScale)
    std::cerr << "velmor-import: "
              << Escaped("scale " + std::to_string(scale) + " px/mV chosen for the record (all its signals): " +
                         (choice.fitShare >= kScaleFitShare ? "" : "the smallest step, and only ") +
                         SharePercent(choice.fitShare) + " of its samples stay within the trace panel")
              << "\n";
  if (clippedSamples > 0)
    std::cerr << "velmor-import: " << clippedSamples << " sample" << (clippedSamples == 1 ? "" : "s") << " in "
              << clippedStrips << " strip" << (clippedStrips == 1 ? "" : "s")
              << " clipped to the trace panel (rows " << kLowestSample << "-" << kHighestSample
              << "); a smaller --scale keeps them\n";
  return 0;
}
