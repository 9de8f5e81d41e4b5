// What every program answers to --help and --version: its usage, its own
// options, the options all front-ends share, and where to read more.
#pragma once
#include <string_view>

struct ProgramAbout {
  std::string_view name;     // the command, e.g. "velmor"
  std::string_view summary;  // one line saying what it is
  std::string_view usage;    // the synopsis after the command's name
  std::string_view options;  // the program's own options, one "  --x  meaning" a line
  bool hostOptions = true;   // whether it takes the shared drive and directory options
};

// The option lines of the shared host options, for --help and the tests.
extern const std::string_view kHostOptionsHelp;

// When arg is --help or --version, writes the answer on standard output and
// returns true: the program then ends with exit code 0.
bool AnswerAbout(std::string_view arg, const ProgramAbout& about);
