#include "chooser/drive_list.h"

#include "platform/dos_files.h"
#include "platform/pc.h"

bool DrivePresent(Pc& pc, int drive) {
  if (drive <= 2) {
    std::uint8_t al = 0;
    DosDriveMap(pc, drive, al);
    if (al == drive) return true;
  } else {
    std::uint16_t dx = 0;
    if (DosRemoteQuery(pc, drive, dx) == 0) return true;
  }
  // Only the first letter the CD-ROM extension serves is asked about here.
  CdromLetters cd = DosCdromQuery(pc);
  return cd.count != 0 && cd.first + 1 == drive;
}

namespace {
bool Append(EntryList& list, std::string text) {
  if (list.EntryCount >= kMaxEntries) return false;
  if (text.size() > 14) text.resize(14);
  list.slots[++list.EntryCount] = std::move(text);
  return true;
}
}  // namespace

void ScanEntries(Pc& pc, EntryList& list, std::string_view mask, std::uint16_t searchAttr) {
  for (auto& s : list.slots) s.clear();
  list.DriveCount = 0;
  list.DirCount = 0;
  list.EntryCount = 0;
  if (mask.size() > 14) mask = mask.substr(0, 14);

  for (int drive = 1; drive <= 26; ++drive) {
    if (!DrivePresent(pc, drive)) continue;
    if (Append(list, std::string("[") + static_cast<char>('A' + drive - 1) + ":..]")) ++list.DriveCount;
  }

  DosSearch search;
  if (searchAttr & kAttrDirectory) {
    list.DirCount = 0;
    // The first match is passed over unexamined: below a root it is ".";
    // in a root it is whatever comes first.
    if (DosFindFirst(pc, "*.*", kAttrDirectory, search) == 0) {
      while (DosFindNext(pc, search) == 0) {
        if (!(search.entry.attr & kAttrDirectory)) continue;
        if (!Append(list, "<" + search.entry.name + ">")) break;
        ++list.DirCount;
      }
    }
  }

  std::uint8_t rest = static_cast<std::uint8_t>(searchAttr & ~kAttrDirectory);
  if (rest != 0 && DosFindFirst(pc, mask, rest, search) == 0) {
    do {
      if (!(search.entry.attr & rest)) continue;
      if (!Append(list, search.entry.name)) break;
    } while (DosFindNext(pc, search) == 0);
  }
}

std::string FullPath(Pc& pc, std::string_view name) {
  std::string out;
  if (DosTrueName(pc, name, out) != 0) return {};
  if (out.size() > 255) out.resize(255);
  return out;
}

std::string ProgramDirectory(Pc& pc) {
  std::string path = FullPath(pc, DosProgramFile(pc));
  auto slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
