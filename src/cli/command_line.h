// A program's command line read against a table of its options. An option
// is its name, what it takes, its lines for --help and what taking it does,
// so that adding an option is adding one entry.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Why an argument is refused; empty when it is taken.
using Refusal = std::string;

enum class OptionTakes {
  kNothing,  // a switch
  kValue,    // the next argument, whatever it looks like
  kAnswer,   // answers (--help, --version) and ends the program with exit code 0
};

struct CommandOption {
  std::string_view name;  // "--keys"
  OptionTakes takes;
  // For a value, the value; for a switch or an answer, empty.
  std::function<Refusal(const std::string& value)> take;
  std::string_view help = {};  // its lines for --help, each ending in "\n"
};

struct CommandLineRead {
  bool answered = false;  // an answer was given: the program ends with 0
  Refusal refusal;        // why the command line is refused: the program ends with its bad-input code
};

// Takes the arguments in order, stopping at the first refused one or at an
// answer. An argument that names no option goes to `other` (a program that
// takes none refuses it there).
CommandLineRead ReadCommandLine(std::span<char* const> args, std::span<const CommandOption> options,
                                const std::function<Refusal(std::string_view arg)>& other);

// The --help lines of the options, in the table's order.
std::string OptionsHelp(std::span<const CommandOption> options);

// The usual refusal of an argument that names no option.
Refusal UnknownOption(std::string_view arg);
