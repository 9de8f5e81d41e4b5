// Open files: the handle table over the host's files, and open, read and
// close.
#include <algorithm>

#include "platform/dos_internal.h"
#include "platform/pc.h"

using namespace dosfs;

namespace {
constexpr int kFirstHandle = 5;  // 0-4 are the standard devices

DosOpenFile* Slot(Pc& pc, std::uint16_t handle) {
  int i = handle - kFirstHandle;
  if (i < 0 || i >= kDosOpenFiles || !pc.dos.openFiles[static_cast<std::size_t>(i)].used) return nullptr;
  return &pc.dos.openFiles[static_cast<std::size_t>(i)];
}
}  // namespace

int DosOpen(Pc& pc, std::string_view path, int mode, std::uint16_t& handle) {
  DosPath p;
  std::string last;
  if (int err = Split(pc, path, p, last)) return err;
  if (last == "." || last == "..") return 5;
  auto name = NormalizeDosName(last);
  if (!name) return last.empty() ? 3 : 2;
  if (int err = Locate(pc, p)) return err;
  std::string dir = HostDir(pc, p);
  auto e = Lookup(pc, dir, *name);
  if (!e) return 2;
  if (e->attr & kAttrDirectory) return 5;
  auto slot = std::find_if(pc.dos.openFiles.begin(), pc.dos.openFiles.end(), [](const DosOpenFile& f) { return !f.used; });
  if (slot == pc.dos.openFiles.end()) return 4;
  int hostHandle = -1;
  if (int err = pc.dos.files->Open(HostJoin(dir, {e->hostName}), mode != 0, hostHandle)) return err;
  slot->used = true;
  slot->hostHandle = hostHandle;
  handle = static_cast<std::uint16_t>(kFirstHandle + (slot - pc.dos.openFiles.begin()));
  return 0;
}

int DosRead(Pc& pc, std::uint16_t handle, std::span<std::uint8_t> into, std::size_t& got) {
  got = 0;
  DosOpenFile* f = Slot(pc, handle);
  if (!f) return 6;
  return pc.dos.files->Read(f->hostHandle, into, got);
}

int DosClose(Pc& pc, std::uint16_t handle) {
  DosOpenFile* f = Slot(pc, handle);
  if (!f) return 6;
  int err = pc.dos.files->Close(f->hostHandle);
  *f = DosOpenFile{};
  return err;
}
