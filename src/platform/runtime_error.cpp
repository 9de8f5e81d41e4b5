#include "platform/runtime_error.h"

#include <cstdio>
#include <string_view>

#include "platform/pc.h"

std::string RunErrorLine(int code, std::source_location where) {
  // A stable pseudo-address: the same call site gives the same address from
  // build to build, which is what a user quoting it to us needs.
  std::string_view file = where.file_name();
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file = file.substr(slash + 1);
  std::uint32_t h = 2166136261u;
  for (char c : file) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
  unsigned segment = 0x1000 + h % 0x6000;
  unsigned offset = (where.line() * 0x1D + (h >> 20)) & 0xFFFF;
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", code % 1000, segment & 0xFFFF, offset);
  return line;
}

void RunError(Pc& pc, int code, std::source_location where) {
  std::string line = RunErrorLine(code, where);
  try {
    ProgramConsoleLine(pc, line);
  } catch (const ProgramExit&) {
    // A Ctrl-Break noticed while reporting must not hide the error itself.
  }
  throw ProgramExit{code};
}
