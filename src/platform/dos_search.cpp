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
  if (mask.empty()) return 3;
  if (int err = Locate(pc, p)) return err;
  for (auto& e : Listing(pc, HostDir(pc, p), p.dos.empty())) {
    // Hidden, system and directory entries come only when asked for.
    if (e.attr & kSearchLimited & ~attr) continue;
    if (MatchMask(mask, e.name)) search.found.push_back(std::move(e));
  }
  return DosFindNext(pc, search);
}

int DosFindNext(Pc&, DosSearch& search) {
  if (search.next >= search.found.size()) return 18;
  search.entry = search.found[search.next++];
  return 0;
}
