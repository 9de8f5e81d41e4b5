// Open files: the handle table over the host's files; open, read, write and
// close; and creating, renaming and removing files by their DOS names.
#include <algorithm>
#include <optional>

#include "platform/cp866.h"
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

DosOpenFile* FreeSlot(Pc& pc) {
  auto slot = std::find_if(pc.dos.openFiles.begin(), pc.dos.openFiles.end(), [](const DosOpenFile& f) { return !f.used; });
  return slot == pc.dos.openFiles.end() ? nullptr : &*slot;
}

std::uint16_t Take(Pc& pc, DosOpenFile* slot, int hostHandle) {
  slot->used = true;
  slot->hostHandle = hostHandle;
  return static_cast<std::uint16_t>(kFirstHandle + (slot - pc.dos.openFiles.data()));
}

// DOS changed a directory itself: the listing kept for a search that follows
// at once is out of date, whatever the directory's stamp says (a host may
// stamp in whole seconds or in coarse ticks).
int Changed(Pc& pc, int err) {
  pc.dos.lastListing = {};
  return err;
}

// A file named in a path: its host directory, and the entry when it exists.
struct Named {
  std::string hostDir;
  std::string given;  // the last component as the program gave it
  std::optional<DosDirEntry> entry;
};

// A name a new file can be given: not empty before its extension, without
// the characters DOS forbids in names, and at most one point. Long names are
// allowed, since the host keeps them whole.
bool CreatableName(std::string_view name) {
  std::size_t dot = name.find('.');
  if (name.empty() || dot == 0 || (dot != std::string_view::npos && name.find('.', dot + 1) != std::string_view::npos))
    return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return c == '.' || DosNameChar(static_cast<std::uint8_t>(c)); });
}

// Looks a file up by its DOS name or, for a long name the program gave, by its
// whole host name, both without regard to case.
int Find(Pc& pc, std::string_view path, Named& out) {
  DosPath p;
  if (int err = Split(pc, path, p, out.given)) return err;
  if (out.given.empty()) return kDosPathNotFound;
  if (out.given == "." || out.given == "..") return kDosAccessDenied;
  if (int err = Locate(pc, p)) return err;
  out.hostDir = HostDir(pc, p);
  // Only a name that is 8.3 already is looked up by its DOS name: a longer
  // one, which DOS would cut, is kept whole and must not find the file its
  // cut form names ("123456789.inf" is not "12345678.inf"). An 8.3 name that
  // is not there is not there under a longer name either.
  std::string wanted = DosUpper(out.given);
  if (auto name = NormalizeDosName(out.given); name && *name == wanted) {
    out.entry = Lookup(pc, out.hostDir, *name);
    return 0;
  }
  DosEntries listed = Listing(pc, out.hostDir, true);
  for (std::size_t i = 0; i < listed->size(); ++i)
    if (DosUpper(cp866::FromUtf8(listed->HostName(i))) == wanted) {
      out.entry = Whole(pc, out.hostDir, listed->Get(i));
      break;
    }
  return 0;
}

int Create(Pc& pc, std::string_view path, bool exclusive, std::uint16_t& handle) {
  if (!pc.dos.files) return kDosPathNotFound;
  Named n;
  if (int err = Find(pc, path, n)) return err;
  std::string hostName;
  if (n.entry) {
    if (exclusive) return kDosFileExists;
    if (n.entry->attr & (kAttrDirectory | kAttrReadOnly)) return kDosAccessDenied;
    hostName = n.entry->hostName;
  } else {
    if (!CreatableName(n.given)) return kDosPathNotFound;
    hostName = cp866::ToUtf8(n.given);
  }
  DosOpenFile* slot = FreeSlot(pc);
  if (!slot) return kDosTooManyOpenFiles;
  int hostHandle = -1;
  if (int err = Changed(pc, pc.dos.files->Create(HostJoin(n.hostDir, {hostName}), exclusive, hostHandle))) return err;
  handle = Take(pc, slot, hostHandle);
  return 0;
}

// The host path of an existing file, or the DOS error that it has none.
int ExistingFile(Pc& pc, std::string_view path, Named& n, std::string& hostPath) {
  if (!pc.dos.files) return kDosPathNotFound;
  if (int err = Find(pc, path, n)) return err;
  if (!n.entry) return kDosFileNotFound;
  if (n.entry->attr & kAttrDirectory) return kDosAccessDenied;
  hostPath = HostJoin(n.hostDir, {n.entry->hostName});
  return 0;
}
}  // namespace

int DosOpen(Pc& pc, std::string_view path, int mode, std::uint16_t& handle) {
  // A long name the program gave a file finds it again, as a create does:
  // a report or what lies beside it is read back under its whole name.
  Named n;
  std::string hostPath;
  if (int err = ExistingFile(pc, path, n, hostPath)) return err;
  DosOpenFile* slot = FreeSlot(pc);
  if (!slot) return kDosTooManyOpenFiles;
  int hostHandle = -1;
  if (int err = pc.dos.files->Open(hostPath, mode != 0, hostHandle)) return err;
  handle = Take(pc, slot, hostHandle);
  return 0;
}

int DosRead(Pc& pc, std::uint16_t handle, std::span<std::uint8_t> into, std::size_t& got) {
  got = 0;
  DosOpenFile* f = Slot(pc, handle);
  if (!f) return kDosInvalidHandle;
  return pc.dos.files->Read(f->hostHandle, into, got);
}

int DosClose(Pc& pc, std::uint16_t handle) {
  DosOpenFile* f = Slot(pc, handle);
  if (!f) return kDosInvalidHandle;
  int err = pc.dos.files->Close(f->hostHandle);
  *f = DosOpenFile{};
  return err;
}

int DosCreate(Pc& pc, std::string_view path, std::uint16_t& handle) { return Create(pc, path, false, handle); }

int DosCreateNew(Pc& pc, std::string_view path, std::uint16_t& handle) { return Create(pc, path, true, handle); }

int DosWrite(Pc& pc, std::uint16_t handle, std::span<const std::uint8_t> from, std::size_t& put) {
  put = 0;
  DosOpenFile* f = Slot(pc, handle);
  if (!f) return kDosInvalidHandle;
  return pc.dos.files->Write(f->hostHandle, from, put);
}

int DosDelete(Pc& pc, std::string_view path) {
  Named n;
  std::string hostPath;
  if (int err = ExistingFile(pc, path, n, hostPath)) return err;
  if (n.entry->attr & kAttrReadOnly) return kDosAccessDenied;
  return Changed(pc, pc.dos.files->Remove(hostPath));
}

namespace {
// The two names of a move within one directory; `to` keeps its whole name
// when it is new.
int MoveNames(Pc& pc, std::string_view from, std::string_view to, std::string& fromHost, Named& target,
              std::string& toHost) {
  Named source;
  if (int err = ExistingFile(pc, from, source, fromHost)) return err;
  if (int err = Find(pc, to, target)) return err;
  if (target.hostDir != source.hostDir) return kDosNotSameDevice;
  if (target.entry) {
    toHost = HostJoin(target.hostDir, {target.entry->hostName});
  } else {
    if (!CreatableName(target.given)) return kDosPathNotFound;
    toHost = HostJoin(target.hostDir, {cp866::ToUtf8(target.given)});
  }
  return 0;
}
}  // namespace

int DosRename(Pc& pc, std::string_view from, std::string_view to) {
  std::string fromHost, toHost;
  Named target;
  if (int err = MoveNames(pc, from, to, fromHost, target, toHost)) return err;
  if (target.entry) return kDosAccessDenied;
  return Changed(pc, pc.dos.files->Rename(fromHost, toHost));
}

int DosReplace(Pc& pc, std::string_view from, std::string_view to) {
  std::string fromHost, toHost;
  Named target;
  if (int err = MoveNames(pc, from, to, fromHost, target, toHost)) return err;
  if (target.entry && (target.entry->attr & (kAttrDirectory | kAttrReadOnly))) return kDosAccessDenied;
  return Changed(pc, pc.dos.files->Rename(fromHost, toHost));
}
