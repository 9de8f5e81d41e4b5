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

#include "host/common/analysis_fanout.h"
#include "host/common/civil_time.h"
#include "host/common/file_printer.h"
#include "host/common/host_options.h"
#include "host/common/posix_files.h"
#include "host/common/processor_info.h"
#include "host/common/program_about.h"
#include "host/common/quote.h"
#include "host/common/report_notice.h"
#include "host/headless/headless_host.h"
#include "host/headless/printer_fault.h"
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
    "  --keys SCRIPT    the keys to type (UTF-8, with {tokens}; see the README)\n"
    "  --keys-file FILE the key script from a regular file (up to 1 MiB)\n"
    "  --snap-dir DIR   where snapshots go (default: the working directory)\n"
    "  --clock \"YYYY-MM-DD HH:MM:SS\"\n"
    "                   the start of the virtual clock (default: local time)\n"
    "  --realtime       delays and waits take real time\n"
    "  --heap BYTES     the program's dynamic memory (default 512000, at most 16 MiB)\n"
    "  --cpu NAME       the processor name identification answers\n"
    "  --mhz N          the processor clock identification answers (0-65535)\n"
    "  --printer-fault KIND@N\n"
    "                   the printer takes N bytes, then answers every further byte\n"
    "                   with KIND: offline (run-time error 160) or paperout (159)\n"
    "  --results FILE   write the analyses whose report was written as JSON when\n"
    "                   the run ends (see the README)\n",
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
bool ReadKeyFile(const std::string& path, std::string& out, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read the key file " + Quoted(path);
    return false;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) error = "the key file " + Quoted(path) + " is not a regular file";
  if (ok && st.st_size > kMaxKeyFileBytes) {
    ok = false;
    error = "the key file " + Quoted(path) + " is larger than 1 MiB";
  }
  while (ok) {
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      error = "cannot read the key file " + Quoted(path);
    } else if (n == 0) {
      break;
    } else {
      out.append(buf, static_cast<std::size_t>(n));
      if (out.size() > static_cast<std::size_t>(kMaxKeyFileBytes)) {
        ok = false;
        error = "the key file " + Quoted(path) + " is larger than 1 MiB";
      }
    }
  }
  close(fd);
  return ok;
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
}  // namespace

int main(int argc, char** argv) {
  HostOptions host;
  HeadlessSetup setup;
  std::string script;
  bool haveScript = false, haveClock = false;
  unsigned long long heap = kDefaultHeapBytes;
  std::string cpuName;
  bool haveCpu = false, haveMhz = false;
  unsigned long long mhz = 0;
  std::optional<PrinterFault> printerFault;
  std::string resultsPath;
  ResultsFile results;

  for (int i = 1; i < argc; ++i) {
    if (AnswerAbout(argv[i], kAbout)) return 0;
    std::string error;
    int used = ParseHostOption(argc, argv, i, host, error);
    if (used < 0) return Fail(error);
    if (used > 0) {
      i += used - 1;
      continue;
    }
    std::string_view opt = argv[i];
    if (opt == "--realtime") {
      setup.realtime = true;
      continue;
    }
    if (opt == "--results") {
      if (i + 1 >= argc) return Fail("--results needs a value");
      resultsPath = argv[++i];
      if (std::string fault = ResultsPathFault(resultsPath); !fault.empty())
        return Fail("--results " + Quoted(resultsPath) + ": " + fault);
      continue;
    }
    static constexpr std::string_view withValue[] = {"--keys", "--keys-file", "--snap-dir", "--clock",
                                                      "--heap", "--cpu",       "--mhz",
                                                      "--printer-fault"};
    bool known = false;
    for (auto w : withValue) known = known || opt == w;
    if (!known) return Fail("unknown option " + Quoted(opt) + " (--help lists them)");
    if (i + 1 >= argc) return Fail(std::string(opt) + " needs a value");
    std::string value = argv[++i];
    if (opt == "--keys" || opt == "--keys-file") {
      if (haveScript) return Fail("give one key script, with --keys or --keys-file");
      haveScript = true;
      if (opt == "--keys") {
        script = value;
      } else if (!ReadKeyFile(value, script, error)) {
        return Fail(error);
      }
    } else if (opt == "--snap-dir") {
      struct stat st {};
      if (stat(value.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Fail("--snap-dir " + Quoted(value) + ": no such directory");
      setup.snapDir = value;
    } else if (opt == "--clock") {
      if (!ParseCivilTime(value, ' ', setup.clockStart))
        return Fail("--clock wants \"YYYY-MM-DD HH:MM:SS\", not " + Quoted(value));
      haveClock = true;
    } else if (opt == "--heap") {
      if (!ParseUnsigned(value, heap) || heap > 16u * 1024 * 1024) return Fail("--heap wants a number of bytes up to 16 MiB, not " + Quoted(value));
    } else if (opt == "--cpu") {
      if (!Cp866Text(value)) return Fail("--cpu wants a name in characters of code page 866, not " + Quoted(value));
      cpuName = value;
      haveCpu = true;
    } else if (opt == "--mhz") {
      if (!ParseUnsigned(value, mhz) || mhz > 65535) return Fail("--mhz wants a whole number 0 to 65535, not " + Quoted(value));
      haveMhz = true;
    } else if (opt == "--printer-fault") {
      std::string faultError;
      printerFault = ParsePrinterFault(value, faultError);
      if (!printerFault) return Fail(faultError);
    }
  }

  std::string error;
  auto parsed = ParseKeyScript(script, error);
  if (!parsed) return Fail(error);
  if (!CheckSnapDir(setup.snapDir, *parsed, error)) return Fail(error);
  setup.script = std::move(*parsed);
  if (!haveClock) setup.clockStart = LocalCivilNow();
  if (!haveCpu || !haveMhz) {
    ProcessorInfo found = HostProcessorInfo();
    setup.processor.name = haveCpu ? cpuName : found.name;
    setup.processor.mhz = haveMhz ? static_cast<unsigned>(mhz) : found.mhz;
  } else {
    setup.processor = {cpuName, static_cast<unsigned>(mhz)};
  }
  // Real-time delays are short and many; a fine timer slack keeps them true.
  if (setup.realtime) prctl(PR_SET_TIMERSLACK, 1UL);

  HeadlessHost headless(std::move(setup));
  PosixFiles files;
  std::unique_ptr<FilePrinter> sink = MakeHostPrinter(host);
  std::optional<FaultyPrinter> faulty;
  if (printerFault) faulty.emplace(*sink, *printerFault);
  ReportNotice notice("velmor-headless");
  AnalysisFanout analyses;
  analyses.Add(notice);
  if (!resultsPath.empty()) analyses.Add(results);
  Pc pc({headless, &files, faulty ? static_cast<HostPrinter*>(&*faulty) : sink.get(), &analyses},
         heap);
  if (std::string fault = MountHostDrives(pc, host); !fault.empty()) return Fail(fault);
  int code = RunWorkstation(pc);
  PresentIfChanged(pc);
  if (!headless.Finish(pc.display) && code == 0) code = 1;
  if (std::string error; !resultsPath.empty() && !results.Write(resultsPath, error)) {
    std::cerr << "velmor-headless: " << error << "\n";
    if (code == 0) code = 1;
  }
  return code;
}
