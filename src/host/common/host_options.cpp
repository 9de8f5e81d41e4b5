#include "host/common/host_options.h"

#include <sys/stat.h>

#include <cctype>

#include "cli/quote.h"

namespace {
bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Refusal TakeDrive(const std::string& value, HostOptions& options) {
  if (value.size() < 3 || !std::isalpha(static_cast<unsigned char>(value[0])) || value[1] != '=')
    return "--drive wants L=DIR, not " + Quoted(value);
  std::string dir = value.substr(2);
  if (!IsDirectory(dir)) return "--drive " + Quoted(value) + ": no such directory";
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
  std::erase_if(options.drives, [&](const DriveMount& m) { return m.letter == letter; });
  options.drives.push_back({letter, dir});
  return {};
}

Refusal TakeDirectory(std::string_view option, const std::string& value, std::string& into) {
  if (!IsDirectory(value)) return std::string(option) + " " + Quoted(value) + ": no such directory";
  into = value;
  return {};
}

// A device or a file, made at the first byte; its directory must be there.
// A CUPS queue is looked for when something is printed, as a printer that is
// off line is found so only then.
Refusal TakePrinter(const std::string& value, HostOptions& options) {
  if (value.starts_with("cups:")) {
    options.printer = value;
    return {};
  }
  const auto slash = value.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : value.substr(0, slash);
  if (value.empty() || value.back() == '/' || IsDirectory(value))
    return "--printer " + value + ": wants a file or a device, not a directory";
  if (!IsDirectory(dir)) return "--printer " + value + ": no such directory";
  options.printer = value;
  return {};
}
Refusal TakePaper(const std::string& value, HostOptions& options) {
  if (value != "a4" && value != "letter") return "--paper wants a4 or letter, not " + Quoted(value);
  options.paper = value == "letter" ? Paper::Letter : Paper::A4;
  return {};
}
}  // namespace

void AddHostOptions(std::vector<CommandOption>& table, HostOptions& options) {
  HostOptions* o = &options;
  const auto value = OptionTakes::kValue;
  table.insert(table.end(), {
      {"--drive", value, [o](const std::string& v) { return TakeDrive(v, *o); },
       "  --drive L=DIR    mount host directory DIR as drive L: (repeatable; C: is the\n"
       "                   host's root unless given)\n"},
      {"--home", value, [o](const std::string& v) { return TakeDirectory("--home", v, o->home); },
       "  --home DIR       the program's own directory, where reports and the printer\n"
       "                   spool go (default: the directory of the executable)\n"},
      {"--cwd", value, [o](const std::string& v) { return TakeDirectory("--cwd", v, o->cwd); },
       "  --cwd DIR        the first current directory (default: the working\n"
       "                   directory when it lies on a drive)\n"},
      {"--printer", value, [o](const std::string& v) { return TakePrinter(v, *o); },
       "  --printer FILE   where printer bytes go, a device or a file appended to\n"
       "                   (default: printer.prn in the program's own directory,\n"
       "                   with a PNG of each printout beside it); cups:QUEUE, or cups:\n"
       "                   for the default queue, prints each printout as a CUPS job\n"},
      {"--no-pdf", OptionTakes::kNothing, [o](const std::string&) { return o->pdf = false, Refusal(); },
       "  --no-pdf         keep no PDF report beside each report file\n"},
      {"--paper", value, [o](const std::string& v) { return TakePaper(v, *o); },
       "  --paper SIZE     a4 (default) or letter: the PDF report's and CUPS jobs' paper\n"},
      {"--print-reports", OptionTakes::kNothing, [o](const std::string&) { return o->printReports = true, Refusal(); },
       "  --print-reports  also print each PDF report on the CUPS printer\n"},
  });
}

std::string HostOptionsFault(const HostOptions& options) {
  if (options.printReports && !options.printer.starts_with("cups:"))
    return "--print-reports needs a CUPS printer (--printer cups:QUEUE, or cups: for the default queue)";
  if (options.printReports && !options.pdf) return "--print-reports prints the PDF reports, which --no-pdf turns off";
  return {};
}
