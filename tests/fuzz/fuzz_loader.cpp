// libFuzzer target: the cardiogram loader over a file of arbitrary bytes, and
// the sample-text parser over arbitrary text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../test_host.h"
#include "platform/dos_files.h"
#include "shell/cardiogram_file.h"
#include "shell/workstation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ParseSampleText(bytes);

  TestPc t;
  t.files.AddFile("/F.CAR", std::string(bytes));
  if (!MountDrives(t.pc, {}).empty()) std::abort();
  Workstation ws(t.pc);
  std::size_t freeBefore = MemAvail(t.pc);
  try {
    LoadCardiogram(ws, "C:\\F.CAR");
    // A whole file loads, and the load buffer goes back to the arena.
    if (size < 1405 || MemAvail(t.pc) != freeBefore) std::abort();
  } catch (const ProgramExit& e) {
    // A short file is the one stop a file that opens can give.
    if (e.code != 100 || size >= 1405) std::abort();
  }
  for (const HeaderField* f : {&ws.header.Date, &ws.header.Time, &ws.header.Name, &ws.header.Sex,
                               &ws.header.Age, &ws.header.RecordNumber, &ws.header.Doctor})
    if (f->length > 30) std::abort();
  return 0;
}
