// The options both front-ends take: drive mounts, the program's home
// directory, the first current directory and the printer sink.
#pragma once
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "host/common/paper.h"

struct DriveMount {
  char letter;      // 'A' to 'Z'
  std::string dir;  // host directory
};

struct HostOptions {
  std::vector<DriveMount> drives;
  std::string home;     // the program's own directory; empty: the executable's
  std::string cwd;      // the first current directory; empty: the working directory
  std::string printer;  // the printer sink; empty: a spool file in the home directory
  bool pdf = true;            // a PDF report beside every report file
  Paper paper = Paper::A4;    // the PDF report's and the CUPS printouts' paper
  bool printReports = false;  // each PDF report also goes to the CUPS queue
};

// Adds the shared host options to a program's table; they fill `options`,
// which must outlive the reading of the command line.
void AddHostOptions(std::vector<CommandOption>& table, HostOptions& options);
// What is wrong with the options taken together (--print-reports without a
// CUPS printer, or with --no-pdf), or the empty text.
std::string HostOptionsFault(const HostOptions& options);
