#include "cli/command_line.h"

#include <algorithm>

#include "cli/quote.h"

CommandLineRead ReadCommandLine(std::span<char* const> args, std::span<const CommandOption> options,
                                const std::function<Refusal(std::string_view arg)>& other) {
  CommandLineRead read;
  for (std::size_t i = 0; i < args.size() && read.refusal.empty(); ++i) {
    const std::string_view arg = args[i];
    const auto option =
        std::find_if(options.begin(), options.end(), [arg](const CommandOption& o) { return o.name == arg; });
    if (option == options.end()) {
      read.refusal = other(arg);
    } else if (option->takes == OptionTakes::kValue) {
      if (i + 1 >= args.size()) {
        read.refusal = std::string(arg) + " needs a value";
      } else {
        read.refusal = option->take(args[++i]);
      }
    } else {
      read.refusal = option->take({});
      if (read.refusal.empty() && option->takes == OptionTakes::kAnswer) {
        read.answered = true;
        break;
      }
    }
  }
  return read;
}

std::string OptionsHelp(std::span<const CommandOption> options) {
  std::string help;
  for (const auto& option : options) help += option.help;
  return help;
}

Refusal UnknownOption(std::string_view arg) { return "unknown option " + Quoted(arg) + " (--help lists them)"; }
