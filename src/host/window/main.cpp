// velmor: the workstation in a window.
#include <cstdio>
#include <memory>
#include <string>

#include "host/common/file_printer.h"
#include "host/common/host_options.h"
#include "host/common/posix_files.h"
#include "host/window/window_host.h"
#include "platform/pc.h"
#include "shell/main_loop.h"

namespace {
constexpr int kBadOption = 2;
constexpr int kNoDisplay = 1;
}  // namespace

int main(int argc, char** argv) {
  HostOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string error;
    int used = ParseHostOption(argc, argv, i, options, error);
    if (used == 0) error = std::string("unknown option ") + argv[i];
    if (used <= 0) {
      std::fprintf(stderr, "velmor: %s\n", error.c_str());
      return kBadOption;
    }
    i += used - 1;
  }

  // The files first, so that a bad mount fails before any window shows.
  WindowHost host;
  PosixFiles files;
  std::unique_ptr<FilePrinter> printer = MakeHostPrinter(options);
  Pc pc({host, &files, printer.get()});
  if (std::string fault = MountHostDrives(pc, options); !fault.empty()) {
    std::fprintf(stderr, "velmor: %s\n", fault.c_str());
    return kBadOption;
  }
  std::string error;
  if (!host.Open(error)) {
    std::fprintf(stderr, "velmor: no display can be opened (%s)\n", error.c_str());
    return kNoDisplay;
  }
  return RunWorkstation(pc);
}
