#include "host/common/program_about.h"

#include <cstdio>
#include <string>

#include "shell/program_texts.h"

const std::string_view kHostOptionsHelp =
    "  --drive L=DIR    mount host directory DIR as drive L: (repeatable; C: is the\n"
    "                   host's root unless given)\n"
    "  --home DIR       the program's own directory, where reports and the printer\n"
    "                   spool go (default: the directory of the executable)\n"
    "  --cwd DIR        the first current directory (default: the working\n"
    "                   directory when it lies on a drive)\n"
    "  --printer FILE   where printer bytes go, a device or a file appended to\n"
    "                   (default: printer.prn in the program's own directory,\n"
    "                   with a PNG of each printout beside it)\n";

bool AnswerAbout(std::string_view arg, const ProgramAbout& about) {
  std::string text;
  if (arg == "--version") {
    text.append(about.name).append(" (Velmor) ").append(kVersion).append("\n");
  } else if (arg == "--help") {
    text.append("Usage: ").append(about.name).append(" ").append(about.usage).append("\n");
    text.append(about.summary).append("\n\nOptions:\n").append(about.options);
    if (about.hostOptions) text.append(kHostOptionsHelp);
    text.append("  --help           show this help and exit\n");
    text.append("  --version        show the version and exit\n");
    text.append("\nThe screens are in Russian; README.md (installed under share/doc/velmor)\n"
                "explains every screen and key in English. Manual: man ");
    text.append(about.name).append("\n");
  } else {
    return false;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return true;
}
