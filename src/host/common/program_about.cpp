#include "host/common/program_about.h"

#include <cstdio>
#include <string>

#include "program_version.h"

namespace {
constexpr std::string_view kHelpLine = "  --help           show this help and exit\n";
constexpr std::string_view kVersionLine = "  --version        show the version and exit\n";

std::function<Refusal(const std::string&)> Answer(std::string text) {
  return [text = std::move(text)](const std::string&) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return Refusal();
  };
}
}  // namespace

void AddAboutOptions(std::vector<CommandOption>& table, const ProgramAbout& about) {
  const std::string name(about.name);
  const std::string help = "Usage: " + name + " " + std::string(about.usage) + "\n" + std::string(about.summary) +
                           "\n\nOptions:\n" + OptionsHelp(table) + std::string(kHelpLine) + std::string(kVersionLine) +
                           "\nThe screens are in Russian; README.md (installed under share/doc/velmor)\n"
                           "explains every screen and key in English. Manual: man " +
                           name + "\n";
  table.push_back({"--help", OptionTakes::kAnswer, Answer(help), kHelpLine});
  table.push_back({"--version", OptionTakes::kAnswer, Answer(name + " (Velmor) " + std::string(kVersion) + "\n"),
                   kVersionLine});
}
