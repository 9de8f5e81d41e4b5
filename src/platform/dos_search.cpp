// Directory search: find-first and find-next over the directory view.
#include "platform/dos_internal.h"
#include "platform/pc.h"

using namespace dosfs;

namespace {
constexpr std::uint8_t kSearchLimited = kAttrHidden | kAttrSystem | kAttrDirectory;
}  // namespace

int DosFindFirst(Pc& pc, std::string_view pathMask, std::uint8_t attr, DosSearch& search) {
  search = DosSearch{};
  DosPath p;
  std::string mask;
  if (int err = Split(pc, pathMask, p, mask)) return err;
  if (mask.empty()) return kDosPathNotFound;
  if (int err = Locate(pc, p)) return err;
  search.hostDir = HostDir(pc, p);
  search.listing = Listing(pc, search.hostDir, p.dos.empty());
  search.mask = MaskFcb(mask);
  search.attr = attr;
  return DosFindNext(pc, search);
}

int DosFindNext(Pc& pc, DosSearch& search) {
  if (!search.listing) return kDosNoMoreFiles;
  const DosListed& listed = *search.listing;
  while (search.next < listed.size()) {
    std::size_t i = search.next++;
    // Hidden, system and directory entries come only when asked for.
    if (listed.Attr(i) & kSearchLimited & ~search.attr) continue;
    if (!MatchFcb(search.mask, listed.Name(i))) continue;
    // Filled in place: a search over a big directory gives thousands of
    // matches one after another, and the texts keep their room.
    search.entry.name.assign(listed.Name(i));
    search.entry.attr = listed.Attr(i);
    search.entry.hostName.assign(listed.HostName(i));
    if ((search.attr & kAttrReadOnly) && search.entry.name != "." && search.entry.name != "..")
      if (auto st = pc.dos.files->Stat(HostJoin(search.hostDir, {search.entry.hostName})); st && !st->ownerWrite)
        search.entry.attr |= kAttrReadOnly;
    return 0;
  }
  return kDosNoMoreFiles;
}
