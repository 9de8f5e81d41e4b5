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

// The attributes a listing knows without looking at each file: its kind and
// whether its name is hidden. The read-only bit is the search's to add.
std::uint8_t Attributes(const HostEntry& e) {
  std::uint8_t a = e.kind == HostKind::Directory ? kAttrDirectory : kAttrArchive;
  if (!e.name.empty() && e.name[0] == '.') a |= kAttrHidden;
  return a;
}

// A directory as DOS shows it: "." and ".." first below a root, then every
// directory and regular file in name order. Other host entries (sockets,
// devices, pipes) do not exist for DOS. The host is asked for names and
// kinds only.
DosEntries Listing(Pc& pc, const std::string& hostDir, bool root) {
  static const DosEntries kNone = std::make_shared<const DosListed>();
  if (!pc.dos.files) return kNone;
  // A directory that has gone since it was entered has nothing, not even ".".
  auto self = pc.dos.files->Stat(hostDir);
  if (!self || self->kind != HostKind::Directory) return kNone;
  // Asked again before the program did anything else and with the directory
  // unchanged: the same answer, without reading the host directory again.
  DosListing& last = pc.dos.lastListing;
  if (last.entries && last.hostDir == hostDir && last.root == root && last.stamp == self->stamp &&
      last.activity == pc.activity && last.version == pc.display.version)
    return last.entries;
  last = {};  // the old listing goes before the new one is read

  // The host names go into one block as they come.
  auto out = std::make_shared<DosListed>();
  auto block = std::make_shared<NameBlock>();
  struct Kind {
    HostKind kind;
    bool fileFolder;
  };
  std::vector<NameRef> places;
  std::vector<Kind> kinds;
  pc.dos.files->EachEntry(hostDir, [&](HostEntry&& e) {
    if (e.kind == HostKind::Other || e.name.size() > 0xFFFF) return;
    places.push_back(block->Add(e.name));
    kinds.push_back({e.kind, e.fileFolder});
  });
  // "." and ".." name themselves on the host too: the block holds them once.
  const NameRef dots = block->Add("..");
  out->hostNames = block;
  std::vector<std::uint32_t> order;
  const std::function<bool(std::size_t)> narrow = [&](std::size_t i) { return kinds[i].fileFolder; };
  std::vector<DosName> names = AssignDosNames(pc.dos.names[hostDir], std::move(block), places, &order, &narrow);

  auto add = [&out](std::string_view name, std::uint8_t attr, NameRef host) {
    DosListed::Entry e;
    e.host = host.at;
    e.hostSize = host.size;
    e.attr = attr;
    e.nameSize = static_cast<std::uint8_t>(std::min<std::size_t>(name.size(), e.name.size()));
    std::copy_n(name.data(), e.nameSize, e.name.data());
    out->entries.push_back(e);
  };
  out->entries.reserve(order.size() + (root ? 0 : 2));
  if (!root) {
    add(".", kAttrDirectory, {dots.at, 1});
    add("..", kAttrDirectory, dots);
  }
  for (std::uint32_t i : order) {
    std::uint8_t attr = kinds[i].kind == HostKind::Directory ? kAttrDirectory : kAttrArchive;
    if (out->hostNames->View(places[i]).starts_with('.')) attr |= kAttrHidden;
    add(names[i].view(), attr, places[i]);
  }
  last = DosListing{hostDir, root, self->stamp, pc.activity, pc.display.version, out};
  return out;
}

namespace {
// The entry a host name in a directory names, if it is one DOS sees.
std::optional<HostEntry> Look(Pc& pc, const std::string& hostDir, const std::string& hostName) {
  auto e = pc.dos.files->Stat(HostJoin(hostDir, {hostName}));
  if (!e || e->kind == HostKind::Other) return std::nullopt;
  e->name = hostName;
  return e;
}

// A name has more case variants than this when it has more than three
// letters: looking at each costs more than a listing where listing is cheap.
constexpr std::size_t kFewVariants = 8;

// The entries of a host directory that are case variants of dosName, but
// for the one named except: each variant looked at, or, where the host
// lists cheaply and they are many, found in one listing.
std::vector<HostEntry> PresentVariants(Pc& pc, const std::string& hostDir, const std::string& dosName,
                                       const std::string& except = {}) {
  std::vector<HostEntry> present;
  if (CaseVariantCount(dosName) > kFewVariants && pc.dos.files->ListsCheaply()) {
    std::vector<std::string> found;
    pc.dos.files->EachEntry(hostDir, [&](HostEntry&& e) {
      if (e.kind != HostKind::Other && e.name != except && IsCaseVariant(e.name, dosName))
        found.push_back(std::move(e.name));
    });
    for (const auto& name : found)
      if (auto e = Look(pc, hostDir, name)) present.push_back(std::move(*e));
    return present;
  }
  for (const auto& v : CaseVariants(dosName))
    if (v != except)
      if (auto e = Look(pc, hostDir, v)) present.push_back(std::move(*e));
  return present;
}

// The whole attributes of one entry, read-only bit included.
DosDirEntry Whole(const HostEntry& e, std::string dosName) {
  DosDirEntry out{std::move(dosName), Attributes(e), e.name};
  if (!e.ownerWrite) out.attr |= kAttrReadOnly;
  return out;
}

// True when some other host entry could hold the plain 8.3 name dosName
// beside hostName: a case variant of it, or an alias of that name.
bool Contested(Pc& pc, const std::string& hostDir, const DirNames& names, const std::string& dosName,
               const std::string& hostName) {
  if (auto other = names.aliases.HostOf(dosName); other && *other != hostName) return true;
  if (CaseVariantCount(dosName) == 0) return true;
  return !PresentVariants(pc, hostDir, dosName, hostName).empty();
}
}  // namespace

std::optional<DosDirEntry> Whole(Pc& pc, const std::string& hostDir, const DosDirEntry& entry) {
  auto e = Look(pc, hostDir, entry.hostName);
  if (!e) return std::nullopt;
  return Whole(*e, entry.name);
}


// The DOS name of one host entry. A host name that is an 8.3 name, with no
// case variant beside it, is its own DOS name: found by asking after those
// few variants, not by listing a directory that may hold thousands of names.
std::optional<DosDirEntry> NameOf(Pc& pc, const std::string& hostDir, const std::string& hostName) {
  if (!pc.dos.files) return std::nullopt;
  auto e = Look(pc, hostDir, hostName);
  if (!e) return std::nullopt;
  DirNames& names = pc.dos.names[hostDir];
  if (auto row = names.aliases.Find(hostName)) return Whole(*e, std::string(names.aliases.Alias(*row).view()));
  if (auto shortName = ShortName(hostName); shortName && (!e->fileFolder || shortName->size() <= kNarrowName)) {
    if (HoldsOwnName(names, hostName) || !Contested(pc, hostDir, names, *shortName, hostName)) {
      NoteOwnName(names, hostName);
      return Whole(*e, *shortName);
    }
  }
  DosEntries listed = Listing(pc, hostDir, true);
  for (std::size_t i = 0; i < listed->size(); ++i)
    if (listed->HostName(i) == hostName) return Whole(*e, std::string(listed->Name(i)));
  return std::nullopt;
}

// One DOS name in a host directory. A plain 8.3 name can only be held by one
// of its case variants, so those are asked after; an alias is looked up
// among the names given out, then in the directory's listing.
std::optional<DosDirEntry> Lookup(Pc& pc, const std::string& hostDir, const std::string& dosName) {
  if (!pc.dos.files) return std::nullopt;
  DirNames& names = pc.dos.names[hostDir];
  if (auto hostName = names.aliases.HostOf(dosName))
    if (auto e = Look(pc, hostDir, std::string(*hostName))) return Whole(*e, dosName);
  if (dosName.find('~') == std::string::npos) {
    const std::size_t variants = CaseVariantCount(dosName);
    std::optional<HostEntry> found;
    int count = 0;
    for (auto& e : PresentVariants(pc, hostDir, dosName))
      if (!names.aliases.Find(e.name)) {
        found = std::move(e);
        ++count;
      }
    if (variants > 0 && count == 0) return std::nullopt;
    if (count == 1 && ShortName(found->name) == dosName && (!found->fileFolder || dosName.size() <= kNarrowName)) {
      NoteOwnName(names, found->name);
      return Whole(*found, dosName);
    }
  }
  DosEntries listed = Listing(pc, hostDir, true);
  for (std::size_t i = 0; i < listed->size(); ++i)
    if (listed->Name(i) == dosName) return Whole(pc, hostDir, listed->Get(i));
  return std::nullopt;
}

}  // namespace dosfs
