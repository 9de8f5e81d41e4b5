// velmor-import: cuts an EDF, EDF+ or WFDB record, or a text column of
// values, into cardiogram files the workstation opens.
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/quote.h"
#include "import/import_strips.h"
#include "program_version.h"
#include "strips/strips.h"

namespace {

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
  return kImportBadInput;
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

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct Options : ImportRequest {
  bool haveCount = false;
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

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (int code = ParseOptions(argc, argv, o); code >= 0) return code;
  o.fault = ParseInjectedFault(std::getenv("VELMOR_IMPORT_FAULT"));
  ImportRun run{std::cout, std::cerr, isatty(STDERR_FILENO) != 0, gInterrupted, CatchSignals};
  const int code = ImportStrips(o, run);
  if (code < 0) {
    // The run's own files are gone; the signal ends it as it would have.
    std::signal(-code, SIG_DFL);
    std::raise(-code);
  }
  return code;
}
