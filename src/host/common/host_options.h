// The options both front-ends take: drive mounts, the program's home
// directory, the first current directory and the printer sink.
#pragma once
#include <string>
#include <vector>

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

// Looks at argv[i]. Returns 0 when it is not a shared host option, the number
// of arguments it took, or -1 with `error` set when it is one but is wrong.
int ParseHostOption(int argc, char** argv, int i, HostOptions& options, std::string& error);
