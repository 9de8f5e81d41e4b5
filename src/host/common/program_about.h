// What every program answers to --help and --version: its usage, its
// options, and where to read more.
#pragma once
#include <string_view>
#include <vector>

#include "cli/command_line.h"

struct ProgramAbout {
  std::string_view name;     // the command, e.g. "velmor"
  std::string_view summary;  // one line saying what it is
  std::string_view usage;    // the synopsis after the command's name
};

// Adds --help and --version, last: the help lists the options already in
// the table, in its order, then these two.
void AddAboutOptions(std::vector<CommandOption>& table, const ProgramAbout& about);
