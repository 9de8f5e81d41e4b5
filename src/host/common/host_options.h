// The options both front-ends take: drive mounts, the program's home
// directory, the first current directory and the printer sink.
#pragma once
#include <string>
#include <vector>

#include "host/common/command_line.h"

struct DriveMount {
  char letter;      // 'A' to 'Z'
  std::string dir;  // host directory
};

struct HostOptions {
  std::vector<DriveMount> drives;
  std::string home;     // the program's own directory; empty: the executable's
  std::string cwd;      // the first current directory; empty: the working directory
  std::string printer;  // the printer sink; empty: a spool file in the home directory
};

// Adds the shared host options to a program's table; they fill `options`,
// which must outlive the reading of the command line.
void AddHostOptions(std::vector<CommandOption>& table, HostOptions& options);
