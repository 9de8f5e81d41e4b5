// libFuzzer target: the cardiogram loader over a file of arbitrary bytes,
// the sample-text parser, and the DOS names made from arbitrary host names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../test_host.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "shell/cardiogram_file.h"
#include "shell/workstation.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  ParseSampleText(bytes);
  std::string_view firstPart = bytes.substr(0, bytes.find('\0'));
  MatchMask(firstPart, bytes.substr(std::min(bytes.size(), firstPart.size() + 1)));
  NormalizeDosName(firstPart, true);
  if (!firstPart.empty() && firstPart.find('/') == std::string_view::npos) {
    DirNames names;
    std::vector<HostEntry> entries = {{std::string(firstPart), HostKind::Regular, true},
                                      {std::string(firstPart) + "x", HostKind::Regular, true}};
    auto dos = AssignDosNames(names, entries);
    for (const auto& n : dos)
      if (n.size() > 12 || n.empty()) std::abort();
  }

  TestPc t;
  t.files.AddFile("/F.CAR", std::string(bytes));
  if (!MountDrives(t.pc, {}).empty()) std::abort();
  Workstation ws(t.pc);
  std::size_t freeBefore = MemAvail(t.pc);
  try {
    LoadCardiogram(ws, "C:\\F.CAR");
    if (size < 1405 || MemAvail(t.pc) != freeBefore) std::abort();
  } catch (const ProgramExit& e) {
    if (e.code != 100 || size >= 1405) std::abort();
  }
  for (const HeaderField* f : {&ws.header.Date, &ws.header.Doctor})
    if (f->length > 30) std::abort();
  return 0;
}
