// The directory view: DOS names and attributes over the host's entries, and
// the latest listing kept for a search that follows at once.
#include <algorithm>

#include "platform/dos_internal.h"
#include "platform/pc.h"

namespace dosfs {

std::string HostJoin(const std::string& root, const std::vector<std::string>& parts) {
  std::string out = root;
  for (const auto& p : parts) {
    if (out.empty() || out.back() != '/') out += '/';
    out += p;
  }
  return out;
}

std::uint8_t Attributes(const HostEntry& e) {
  std::uint8_t a = e.kind == HostKind::Directory ? kAttrDirectory : kAttrArchive;
  if (!e.ownerWrite) a |= kAttrReadOnly;
  if (!e.name.empty() && e.name[0] == '.') a |= kAttrHidden;
  return a;
}

// A directory as DOS shows it: "." and ".." first below a root, then every
// directory and regular file in name order. Other host entries (sockets,
// devices, pipes) do not exist for DOS.
std::vector<DosDirEntry> Listing(Pc& pc, const std::string& hostDir, bool root) {
  std::vector<DosDirEntry> out;
  if (!pc.dos.files) return out;
  // A directory that has gone since it was entered has nothing, not even ".".
  auto self = pc.dos.files->Stat(hostDir);
  if (!self || self->kind != HostKind::Directory) return out;
  // Asked again before the program did anything else and with the directory
  // unchanged: the same answer, without reading the host directory again.
  DosListing& last = pc.dos.lastListing;
  if (last.hostDir == hostDir && last.root == root && last.stamp == self->stamp && last.activity == pc.activity &&
      last.version == pc.display.version)
    return last.entries;

  std::vector<HostEntry> entries = pc.dos.files->ListDir(hostDir);
  std::erase_if(entries, [](const HostEntry& e) { return e.kind == HostKind::Other; });
  std::vector<std::string> names = AssignDosNames(pc.dos.names[hostDir], entries);
  if (!root) {
    out.push_back({".", kAttrDirectory, "."});
    out.push_back({"..", kAttrDirectory, ".."});
  }
  std::size_t first = out.size();
  out.reserve(first + entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (names[i].empty()) continue;
    std::uint8_t attr = Attributes(entries[i]);
    out.push_back({std::move(names[i]), attr, std::move(entries[i].name)});
  }
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](const DosDirEntry& a, const DosDirEntry& b) { return a.name < b.name; });
  last = DosListing{hostDir, root, self->stamp, pc.activity, pc.display.version, out};
  return out;
}

// One DOS name in a host directory. The names given out before are tried
// first, so walking a path does not list every directory on the way.
std::optional<DosDirEntry> Lookup(Pc& pc, const std::string& hostDir, const std::string& dosName) {
  if (!pc.dos.files) return std::nullopt;
  if (auto dir = pc.dos.names.find(hostDir); dir != pc.dos.names.end()) {
    for (const auto& [hostName, name] : dir->second) {
      if (name != dosName) continue;
      if (auto e = pc.dos.files->Stat(HostJoin(hostDir, {hostName})); e && e->kind != HostKind::Other) {
        e->name = hostName;
        return DosDirEntry{name, Attributes(*e), hostName};
      }
      break;
    }
  }
  for (auto& e : Listing(pc, hostDir, true))
    if (e.name == dosName) return e;
  return std::nullopt;
}

}  // namespace dosfs
