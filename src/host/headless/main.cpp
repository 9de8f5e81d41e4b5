// velmor-headless: runs the workstation with a key script, a virtual clock and
// snapshots, for tests and automation.
#include <sys/prctl.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "host/common/file_printer.h"
#include "host/common/host_options.h"
#include "host/common/posix_files.h"
#include "host/common/processor_info.h"
#include "host/headless/headless_host.h"
#include "host/headless/printer_fault.h"
#include "platform/pc.h"
#include "shell/main_loop.h"

namespace {
constexpr int kBadInput = 2;

int Fail(const std::string& message) {
  std::cerr << "velmor-headless: " << message << "\n";
  return kBadInput;
}

bool ParseUnsigned(std::string_view s, unsigned long long& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// "YYYY-MM-DD HH:MM:SS" as civil seconds; the clock runs on from there
// without time zones or daylight saving.
bool ParseClock(const std::string& s, std::time_t& out) {
  int y, mo, d, h, mi, se;
  char tail;
  if (s.size() != 19 || std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail) != 6)
    return false;
  if (s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':') return false;
  if (y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || se > 59 || h < 0 || mi < 0 || se < 0)
    return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > days[mo - 1] + (mo == 2 && leap ? 1 : 0)) return false;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = se;
  out = timegm(&tm);
  return true;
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

  for (int i = 1; i < argc; ++i) {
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
    static constexpr std::string_view withValue[] = {"--keys", "--keys-file", "--snap-dir", "--clock",
                                                      "--heap", "--cpu",       "--mhz",
                                                      "--printer-fault"};
    bool known = false;
    for (auto w : withValue) known = known || opt == w;
    if (!known) return Fail("unknown option " + std::string(opt));
    if (i + 1 >= argc) return Fail(std::string(opt) + " needs a value");
    std::string value = argv[++i];
    if (opt == "--keys" || opt == "--keys-file") {
      if (haveScript) return Fail("give one key script, with --keys or --keys-file");
      haveScript = true;
      if (opt == "--keys") {
        script = value;
      } else {
        std::ifstream in(value, std::ios::binary);
        if (!in) return Fail("cannot read the key file " + value);
        std::ostringstream all;
        all << in.rdbuf();
        script = all.str();
      }
    } else if (opt == "--snap-dir") {
      struct stat st {};
      if (stat(value.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail("--snap-dir " + value + ": no such directory");
      setup.snapDir = value;
    } else if (opt == "--clock") {
      if (!ParseClock(value, setup.clockStart)) return Fail("--clock wants \"YYYY-MM-DD HH:MM:SS\", not \"" + value + "\"");
      haveClock = true;
    } else if (opt == "--heap") {
      if (!ParseUnsigned(value, heap) || heap > 16u * 1024 * 1024) return Fail("--heap wants a number of bytes up to 16 MiB, not \"" + value + "\"");
    } else if (opt == "--cpu") {
      cpuName = value;
      haveCpu = true;
    } else if (opt == "--mhz") {
      if (!ParseUnsigned(value, mhz) || mhz > 65535) return Fail("--mhz wants a whole number 0 to 65535, not \"" + value + "\"");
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
  Pc pc({headless, &files, faulty ? static_cast<HostPrinter*>(&*faulty) : sink.get()}, heap);
  if (std::string fault = MountHostDrives(pc, host); !fault.empty()) return Fail(fault);
  int code = RunWorkstation(pc);
  PresentIfChanged(pc);
  if (!headless.Finish(pc.display) && code == 0) code = 1;
  return code;
}
