// velmor-headless: runs the workstation with a key script, a virtual clock and
// snapshots, for tests and automation.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/analysis_fanout.h"
#include "host/common/civil_time.h"
#include "cli/command_line.h"
#include "host/printing/host_outputs.h"
#include "host/common/host_options.h"
#include "host/printing/print_watch.h"
#include "host/common/posix_files.h"
#include "host/common/processor_info.h"
#include "host/common/program_about.h"
#include "cli/quote.h"
#include "host/readout/readout.h"
#include "host/printing/report_leftovers.h"
#include "host/readout/report_notice.h"
#include "host/readout/speech_out.h"
#include "host/headless/headless_host.h"
#include "host/headless/printer_fault.h"
#include "host/headless/readout_file.h"
#include "host/overview/overview_picture.h"
#include "host/records/record_folders.h"
#include "host/headless/snapshot.h"
#include "host/headless/results_file.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "shell/main_loop.h"

namespace {
constexpr int kBadInput = 2;
// A key file is text typed by hand or made by a script; anything larger is
// a mistake (a device, an image) rather than keys.
constexpr off_t kMaxKeyFileBytes = 1 << 20;

const ProgramAbout kAbout = {
    "velmor-headless",
    "Runs the Velmor electrocardiograph workstation with a key script, a virtual\n"
    "clock and snapshots of the screen, for tests and automation.",
    "[--keys SCRIPT | --keys-file FILE] [--snap-dir DIR] [options]",
};

int Fail(const std::string& message) {
  std::cerr << "velmor-headless: " << message << "\n";
  return kBadInput;
}

bool ParseUnsigned(std::string_view s, unsigned long long& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// The whole of a key file, which must be a regular file of a sensible size:
// a FIFO would block, a device never end, a directory read as nothing.
Refusal ReadKeyFile(const std::string& path, std::string& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return "cannot read the key file " + Quoted(path);
  Refusal refusal;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) refusal = "the key file " + Quoted(path) + " is not a regular file";
  else if (st.st_size > kMaxKeyFileBytes) refusal = "the key file " + Quoted(path) + " is larger than 1 MiB";
  while (refusal.empty()) {
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      refusal = "cannot read the key file " + Quoted(path);
    } else if (n == 0) {
      break;
    } else {
      out.append(buf, static_cast<std::size_t>(n));
      if (out.size() > static_cast<std::size_t>(kMaxKeyFileBytes))
        refusal = "the key file " + Quoted(path) + " is larger than 1 MiB";
    }
  }
  close(fd);
  return refusal;
}

// The snapshot directory must take files, and every snapshot's names must
// fit it, before anything runs: finding out at the end would lose the run.
bool CheckSnapDir(const std::string& dir, const KeyScript& script, std::string& error) {
  const std::string shown = dir.empty() ? "the working directory" : "--snap-dir " + Quoted(dir);
  const std::string base = dir.empty() ? std::string(".") : dir;
  std::string probe = base + "/.velmor-headless-XXXXXX";
  const int fd = mkstemp(probe.data());
  if (fd < 0) {
    error = shown + ": cannot write snapshots there";
    return false;
  }
  close(fd);
  unlink(probe.c_str());
  long nameMax = pathconf(base.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = NAME_MAX;
  for (const auto& snap : script.snaps)
    if (snap.name.size() + kSnapNameExtra > static_cast<std::size_t>(nameMax)) {
      error = "snapshot name too long for " + shown + ": " + Quoted(snap.name);
      return false;
    }
  return true;
}

// A processor name is shown on the console in code page 866, so it must be
// text that code page 866 holds, as typed keys must.
bool Cp866Text(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = cp866::NextUtf8(utf8, i);
    if (c == 0xFFFD || c < 0x20 || c == 0x7F || cp866::FromUnicode(c) < 0) return false;
  }
  return true;
}

// Why a results file cannot go where asked; empty when it can.
std::string ResultsPathFault(const std::string& path) {
  auto slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  if (path.empty() || path.back() == '/') return "not a file name";
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "no such directory";
  if (access(dir.c_str(), W_OK) != 0) return "its directory cannot be written";
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "a directory";
  return {};
}

std::time_t LocalCivilNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return timegm(&tm);
}

// What the command line asks for.
struct Request {
  HostOptions host;
  HeadlessSetup setup;
  std::string script;
  bool haveScript = false, haveClock = false;
  unsigned long long heap = kDefaultHeapBytes;
  std::optional<std::string> cpuName;
  std::optional<unsigned> mhz;
  std::optional<PrinterFault> printerFault;
  std::string resultsPath;
  std::string readoutPath;
  std::string overviewDir;
  bool speak = false;
};

Refusal TakeScript(Request& r, const std::string& value, bool fromFile) {
  if (r.haveScript) return "give one key script, with --keys or --keys-file";
  r.haveScript = true;
  if (fromFile) return ReadKeyFile(value, r.script);
  r.script = value;
  return {};
}
Refusal TakeKeys(Request& r, const std::string& value) { return TakeScript(r, value, false); }
Refusal TakeKeysFile(Request& r, const std::string& value) { return TakeScript(r, value, true); }
Refusal TakeRealtime(Request& r, const std::string&) {
  r.setup.realtime = true;
  return {};
}

Refusal TakeSnapDir(Request& r, const std::string& value) {
  struct stat st {};
  if (stat(value.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "--snap-dir " + Quoted(value) + ": no such directory";
  r.setup.snapDir = value;
  return {};
}

Refusal TakeClock(Request& r, const std::string& value) {
  if (!ParseCivilTime(value, ' ', r.setup.clockStart))
    return "--clock wants \"YYYY-MM-DD HH:MM:SS\", not " + Quoted(value);
  r.haveClock = true;
  return {};
}

Refusal TakeHeap(Request& r, const std::string& value) {
  if (!ParseUnsigned(value, r.heap) || r.heap > 16u * 1024 * 1024)
    return "--heap wants a number of bytes up to 16 MiB, not " + Quoted(value);
  return {};
}

Refusal TakeCpu(Request& r, const std::string& value) {
  if (!Cp866Text(value)) return "--cpu wants a name in characters of code page 866, not " + Quoted(value);
  r.cpuName = value;
  return {};
}

Refusal TakeMhz(Request& r, const std::string& value) {
  unsigned long long mhz = 0;
  if (!ParseUnsigned(value, mhz) || mhz > 65535) return "--mhz wants a whole number 0 to 65535, not " + Quoted(value);
  r.mhz = static_cast<unsigned>(mhz);
  return {};
}

Refusal TakePrinterFault(Request& r, const std::string& value) {
  Refusal refusal;
  r.printerFault = ParsePrinterFault(value, refusal);
  return refusal;
}

Refusal TakeResults(Request& r, const std::string& value) {
  r.resultsPath = value;
  if (std::string fault = ResultsPathFault(value); !fault.empty()) return "--results " + Quoted(value) + ": " + fault;
  return {};
}

Refusal TakeReadout(Request& r, const std::string& value) {
  r.readoutPath = value;
  return {};
}

Refusal TakeOverview(Request& r, const std::string& value) {
  struct stat st {};
  if (stat(value.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "--overview " + Quoted(value) + ": no such directory";
  if (access(value.c_str(), W_OK) != 0) return "--overview " + Quoted(value) + ": cannot write pictures there";
  r.overviewDir = value;
  return {};
}

// Writes the overview of each record strip the program loads, as
// overview-N.png for the N-th.
class OverviewFiles {
 public:
  explicit OverviewFiles(std::string dir) : dir_(std::move(dir)) {}
  void Note(const RecordStrip* strip) {
    if (dir_.empty() || !strip) return;
    const std::string path = dir_ + "/overview-" + std::to_string(++count_) + ".png";
    Picture panel;
    std::string error;
    if (!DrawOverview(*strip, kOverviewPixelsPerMm, panel, error))
      std::cerr << "velmor-headless: " << strip->fileName << ": " << error << "\n";
    if (!WritePng(path, panel)) std::cerr << "velmor-headless: cannot write " << Quoted(path) << "\n";
  }

 private:
  std::string dir_;
  int count_ = 0;
};

Refusal TakeSpeak(Request& r, const std::string&) {
  r.speak = true;
  return {};
}

std::vector<CommandOption> OptionTable(Request& r) {
  const auto value = OptionTakes::kValue;
  const auto into = [&r](Refusal (*take)(Request&, const std::string&)) {
    return [&r, take](const std::string& v) { return take(r, v); };
  };
  std::vector<CommandOption> table = {
      {"--keys", value, into(TakeKeys),
       "  --keys SCRIPT    the keys to type (UTF-8, with {tokens}; see the README)\n"},
      {"--keys-file", value, into(TakeKeysFile),
       "  --keys-file FILE the key script from a regular file (up to 1 MiB)\n"},
      {"--snap-dir", value, into(TakeSnapDir),
       "  --snap-dir DIR   where snapshots go (default: the working directory)\n"},
      {"--clock", value, into(TakeClock),
       "  --clock \"YYYY-MM-DD HH:MM:SS\"\n"
       "                   the start of the virtual clock (default: local time)\n"},
      {"--realtime", OptionTakes::kNothing, into(TakeRealtime),
       "  --realtime       delays and waits take real time\n"},
      {"--heap", value, into(TakeHeap),
       "  --heap BYTES     the program's dynamic memory (default 512000, at most 16 MiB)\n"},
      {"--cpu", value, into(TakeCpu),
       "  --cpu NAME       the processor name identification answers\n"},
      {"--mhz", value, into(TakeMhz),
       "  --mhz N          the processor clock identification answers (0-65535)\n"},
      {"--printer-fault", value, into(TakePrinterFault),
       "  --printer-fault KIND@N\n"
       "                   the printer takes N bytes, then answers every further byte\n"
       "                   with KIND: offline (run-time error 160) or paperout (159)\n"},
      {"--results", value, into(TakeResults),
       "  --results FILE   write the analyses whose report was written as JSON when\n"
       "                   the run ends (see the README)\n"},
      {"--readout", value, into(TakeReadout),
       "  --readout FILE   write the readout (cursor, values, warnings, where reports\n"
       "                   and printouts went) as one JSON object a line when it changes\n"},
      {"--overview", value, into(TakeOverview),
       "  --overview DIR   write the overview of each record strip opened beside the\n"
       "                   screen as DIR/overview-N.png (N from 1)\n"},
      {"--speak", OptionTakes::kNothing, into(TakeSpeak),
       "  --speak          say the readout and the text screens through speech-dispatcher\n"},
  };
  AddHostOptions(table, r.host);
  AddAboutOptions(table, kAbout);
  return table;
}
}  // namespace

int main(int argc, char** argv) {
  Request r;
  const CommandLineRead read = ReadCommandLine({argv + 1, argv + argc}, OptionTable(r), UnknownOption);
  if (read.answered) return 0;
  if (!read.refusal.empty()) return Fail(read.refusal);
  if (Refusal fault = HostOptionsFault(r.host); !fault.empty()) return Fail(fault);

  HeadlessSetup& setup = r.setup;
  std::string error;
  auto parsed = ParseKeyScript(r.script, error);
  if (!parsed) return Fail(error);
  if (!CheckSnapDir(setup.snapDir, *parsed, error)) return Fail(error);
  setup.script = std::move(*parsed);
  if (!r.haveClock) setup.clockStart = LocalCivilNow();
  if (r.cpuName && r.mhz) {
    setup.processor = {*r.cpuName, *r.mhz};
  } else {
    ProcessorInfo found = HostProcessorInfo();
    setup.processor.name = r.cpuName.value_or(found.name);
    setup.processor.mhz = r.mhz.value_or(found.mhz);
  }
  // Real-time delays are short and many; a fine timer slack keeps them true.
  if (setup.realtime) prctl(PR_SET_TIMERSLACK, 1UL);

  ReadoutFile readoutFile;
  if (!r.readoutPath.empty() && !readoutFile.Open(r.readoutPath, error)) return Fail(error);
  ReadoutKeeper readout;
  std::optional<SpeechOut> speech;
  if (r.speak) {
    speech.emplace([](const std::string& why) { std::cerr << "velmor-headless: " << why << "\n"; });
    readout.onSay = [&speech](const Utterance& u) { speech->Say(u); };
  }
  readout.onChange = [&readoutFile](const Readout& now) { readoutFile.Write(now); };
  setup.readout = &readout;
  HeadlessHost headless(std::move(setup));
  PosixFiles hostFiles;
  RecordFolders files(hostFiles, "velmor-headless");
  ResultsFile results;
  OverviewFiles overviews(r.overviewDir);
  std::unique_ptr<HostPrinter> sink = MakeOptionsPrinter(r.host);
  std::optional<FaultyPrinter> faulty;
  if (r.printerFault) faulty.emplace(*sink, *r.printerFault);
  PrintWatch printer(faulty ? static_cast<HostPrinter&>(*faulty) : *sink,
                     [&readout, &sink, &r] { readout.NoteMessage("printout: " + PrintoutPlace(*sink, r.host.printer)); });
  ReportNotice notice("velmor-headless");
  AnalysisFanout analyses;
  analyses.Add(notice);
  analyses.Add(readout);
  if (!r.resultsPath.empty()) analyses.Add(results);
  std::unique_ptr<PdfReportWriter> pdf = MakePdfReports(r.host);
  if (pdf) analyses.Add(*pdf);
  if (pdf)
    pdf->onOutcome = [&results, &readout, &r](const PdfOutcome& o) {
      if (!r.resultsPath.empty()) results.NotePdf(o);
      if (std::string line = PdfAliasReadout(o); !line.empty()) readout.NoteMessage(line);
    };
  files.onStrip = [&](std::shared_ptr<const RecordStrip> strip) {
    readout.NoteStrip(strip ? std::optional(ReadoutPlace(*strip)) : std::nullopt);
    results.NoteStrip(strip);
    overviews.Note(strip.get());
    if (pdf) pdf->NoteLeads(LeadPageOf(strip.get(), pdf->LeadSheet(), "velmor-headless"));
  };
  Pc pc({headless, &files, &printer}, r.heap);
  if (std::string fault = MountHostDrives(pc, r.host); !fault.empty()) return Fail(fault);
  const ReportLeftovers leftovers(DosProgramHostDir(pc));
  int code = RunWorkstation(pc, &analyses);
  PresentIfChanged(pc);
  if (!headless.Finish(pc.display) && code == 0) code = 1;
  if (std::string error; !r.resultsPath.empty() && !results.Write(r.resultsPath, error)) {
    std::cerr << "velmor-headless: " << error << "\n";
    if (code == 0) code = 1;
  }
  return code;
}
