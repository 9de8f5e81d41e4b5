#include "textui/check_open.h"

#include "platform/dos_files.h"
#include "platform/pc.h"

void CheckOpen(Pc& pc, std::string_view path, std::uint8_t& failed) {
  // Reading and writing, the program's one file mode: a read-only file is
  // refused here as DOS refuses it.
  std::uint16_t handle = 0;
  int err = DosOpen(pc, path, 2, handle);
  if (err == 0) err = DosClose(pc, handle);
  failed = err != 0 ? 1 : 0;
}
