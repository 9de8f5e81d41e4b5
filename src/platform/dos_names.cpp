#include "platform/dos_names.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "platform/cp866.h"

std::string DosUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(DosUpper(static_cast<std::uint8_t>(c)));
  return out;
}

namespace {
// The host name in code page 866, and whether every byte of it made it.
std::string ToCp866(std::string_view hostName, bool& whole) {
  std::string out;
  whole = true;
  out.reserve(hostName.size());
  for (std::size_t i = 0; i < hostName.size();) {
    if (static_cast<unsigned char>(hostName[i]) < 0x80) {
      out.push_back(hostName[i++]);
      continue;
    }
    char32_t u = cp866::NextUtf8(hostName, i);
    int code = u == 0xFFFD ? -1 : cp866::FromUnicode(u);
    if (code < 0) {
      whole = false;
      continue;
    }
    out.push_back(static_cast<char>(code));
  }
  return out;
}

bool AllNameChars(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return DosNameChar(static_cast<std::uint8_t>(c)); });
}

std::string Letters(std::string_view s, std::size_t most) {
  std::string out;
  for (char c : s) {
    if (out.size() == most) break;
    if (DosNameChar(static_cast<std::uint8_t>(c))) out.push_back(static_cast<char>(DosUpper(static_cast<std::uint8_t>(c))));
  }
  return out;
}

struct AliasStem {
  std::string base;  // up to 6 letters
  std::string ext;   // up to 3 letters, without the point
};

AliasStem MakeStem(std::string_view hostName) {
  // Leading points (hidden host files) are not part of the name's letters;
  // the extension is what follows the last point of the host name.
  std::size_t start = hostName.find_first_not_of('.');
  std::string_view body = start == std::string_view::npos ? std::string_view() : hostName.substr(start);
  std::size_t dot = body.find_last_of('.');
  bool whole = false;
  // Plain ASCII, the common case, is the same in code page 866: no copy.
  auto letters = [&whole](std::string_view part, std::size_t most) {
    const bool ascii = std::all_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? Letters(part, most) : Letters(ToCp866(part, whole), most);
  };
  AliasStem stem;
  stem.base = letters(body.substr(0, dot), 6);
  if (dot != std::string_view::npos) stem.ext = letters(body.substr(dot + 1), 3);
  if (stem.base.empty()) stem.base = "_";
  return stem;
}

// The alias numbered n, its letters cut so that the whole is at most `most`
// characters.
DosName AliasName(const AliasStem& stem, int n, std::size_t most = 12) {
  // Made in place: a directory of a hundred thousand long names asks for
  // as many.
  char tail[12] = {'~'};
  const std::size_t tailSize = static_cast<std::size_t>(std::to_chars(tail + 1, tail + sizeof tail, n).ptr - tail);
  const std::size_t extSize = stem.ext.empty() ? 0 : stem.ext.size() + 1;
  const std::size_t room = std::min<std::size_t>(8, most - std::min(most, extSize));
  const std::size_t baseSize = std::min(stem.base.size(), room > tailSize ? room - tailSize : 0);
  DosName out;
  auto put = [&out](std::string_view part) {
    for (char c : part)
      if (out.size < out.chars.size()) out.chars[out.size++] = c;
  };
  put(std::string_view(stem.base).substr(0, baseSize));
  put({tail, tailSize});
  if (extSize) {
    put(".");
    put(stem.ext);
  }
  return out;
}
}  // namespace

std::optional<std::string> ShortName(std::string_view hostName) {
  bool whole = false;
  std::string name = ToCp866(hostName, whole);
  if (!whole) return std::nullopt;
  const NameParts parts(name);
  if (!parts.Fits83() || !AllNameChars(parts.base) || !AllNameChars(parts.ext)) return std::nullopt;
  return DosUpper(name);
}

namespace {
// ShortName held in place; host names of plain ASCII, the common case, are
// checked without building any text.
std::optional<DosName> ShortDosName(std::string_view hostName) {
  bool ascii = std::all_of(hostName.begin(), hostName.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) {
    auto s = ShortName(hostName);
    if (!s) return std::nullopt;
    return DosName(*s);
  }
  const NameParts parts(hostName);
  if (!parts.Fits83()) return std::nullopt;
  const std::size_t dot = parts.base.size();  // past the end without a point
  DosName out;
  for (std::size_t k = 0; k < hostName.size(); ++k) {
    auto c = static_cast<std::uint8_t>(hostName[k]);
    if (k != dot && !DosNameChar(c)) return std::nullopt;
    out.chars[out.size++] = static_cast<char>(DosUpper(c));
  }
  return out;
}
}  // namespace

std::optional<std::string> NormalizeDosName(std::string_view dosName, bool wildcards) {
  if (dosName == "." || dosName == "..") return std::string(dosName);
  const NameParts parts(dosName);
  const std::string_view base = parts.base, ext = parts.ext;
  auto fits = [wildcards](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [wildcards](char c) {
      return DosNameChar(static_cast<std::uint8_t>(c)) || (wildcards && (c == '*' || c == '?'));
    });
  };
  if (base.empty() || !fits(base) || !fits(ext)) return std::nullopt;
  std::string out = DosUpper(base.substr(0, 8));
  if (!ext.empty()) out += "." + DosUpper(ext.substr(0, 3));
  return out;
}

std::size_t HostNameHash(std::string_view hostName) { return std::hash<std::string_view>{}(hostName); }

// Asked only for case variants and single path steps, so a plain scan does.
bool HoldsOwnName(const DirNames& names, std::string_view hostName) {
  return std::find(names.own.begin(), names.own.end(), HostNameHash(hostName)) != names.own.end();
}

void NoteOwnName(DirNames& names, std::string_view hostName) {
  if (!HoldsOwnName(names, hostName)) names.own.push_back(HostNameHash(hostName));
}

std::vector<std::string> AssignDosNames(DirNames& names, const std::vector<HostEntry>& entries,
                                        std::vector<std::uint32_t>* order) {
  const std::function<bool(std::size_t)> narrow = [&](std::size_t i) { return entries[i].fileFolder; };
  auto block = std::make_shared<NameBlock>();
  std::vector<NameRef> places;
  places.reserve(entries.size());
  for (const HostEntry& e : entries) places.push_back(block->Add(e.name));
  std::vector<DosName> held = AssignDosNames(names, std::move(block), places, order, &narrow);
  std::vector<std::string> out;
  out.reserve(held.size());
  for (const DosName& d : held) out.emplace_back(d.view());
  return out;
}

namespace {
// Sorts indices by DOS name, then host name. A DOS name has at most 12
// characters, so it sorts as two big-endian numbers first.
template <class NameAt>
void SortByName(std::vector<std::uint32_t>& indices, const std::vector<DosName>& dos, const NameAt& host) {
  // The last four characters fill the upper half of low; the index rides in
  // the lower half, so a key is 16 bytes.
  struct Key {
    std::uint64_t word[2];  // high, low
    std::uint32_t index() const { return static_cast<std::uint32_t>(word[1]); }
  };
  std::vector<Key> keys;
  keys.reserve(indices.size());
  // The name's bytes as two big-endian numbers, those past its end zero.
  for (std::uint32_t i : indices) {
    std::array<unsigned char, 16> bytes{};
    std::copy_n(dos[i].chars.data(), dos[i].size, bytes.data());
    std::uint64_t high = 0, low = 0;
    std::memcpy(&high, bytes.data(), 8);
    std::memcpy(&low, bytes.data() + 8, 8);
    if constexpr (std::endian::native == std::endian::little) {
      high = __builtin_bswap64(high);
      low = __builtin_bswap64(low);
    }
    keys.push_back({{high, (low & 0xFFFFFFFF00000000u) | i}});
  }
  // A stable radix sort over the name's 12 bytes, last byte first, orders by
  // name and, among equal names, keeps index order; bytes every name shares
  // (the padding, a common extension) cost one counting pass. The rare runs
  // of equal names are then put in host name order.
  std::vector<Key> sorted(keys.size());
  for (int k = 11; k >= 0; --k) {
    const int word = k < 8 ? 0 : 1, shift = 56 - 8 * (k % 8);
    auto byteOf = [word, shift](const Key& key) -> std::size_t { return (key.word[word] >> shift) & 0xFF; };
    std::array<std::size_t, 257> start{};
    for (const Key& key : keys) ++start[byteOf(key) + 1];
    if (std::find(start.begin() + 1, start.end(), keys.size()) != start.end()) continue;
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (const Key& key : keys) sorted[start[byteOf(key)]++] = key;
    keys.swap(sorted);
  }
  auto sameName = [](const Key& a, const Key& b) { return a.word[0] == b.word[0] && a.word[1] >> 32 == b.word[1] >> 32; };
  for (std::size_t g = 0; g < keys.size();) {
    std::size_t end = g + 1;
    while (end < keys.size() && sameName(keys[g], keys[end])) ++end;
    if (end - g > 1)
      std::sort(keys.begin() + static_cast<std::ptrdiff_t>(g), keys.begin() + static_cast<std::ptrdiff_t>(end),
                [&](const Key& a, const Key& b) { return host(a.index()) < host(b.index()); });
    g = end;
  }
  for (std::size_t k = 0; k < keys.size(); ++k) indices[k] = keys[k].index();
}
}  // namespace

std::optional<std::size_t> AliasTable::Find(std::string_view hostName) const {
  auto at = std::lower_bound(rows_.begin(), rows_.end(), hostName,
                             [this](const Row& r, std::string_view h) { return Host(r) < h; });
  if (at == rows_.end() || Host(*at) != hostName) return std::nullopt;
  return static_cast<std::size_t>(at - rows_.begin());
}

std::optional<std::string_view> AliasTable::HostOf(std::string_view alias) const {
  for (const Row& r : rows_)
    if (r.alias.view() == alias) return Host(r);
  return std::nullopt;
}

void AliasTable::Add(NameRef hostName, const DosName& alias) { rows_.push_back({hostName.at, hostName.size, alias}); }

void AliasTable::Reserve(std::shared_ptr<const NameBlock> block, std::size_t rows) {
  hosts_ = std::move(block);
  rows_.reserve(rows);
}

void AliasTable::Move(std::shared_ptr<const NameBlock> block, const std::function<NameRef(std::size_t)>& placeOf) {
  hosts_ = std::move(block);
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    const NameRef p = placeOf(r);
    rows_[r].at = p.at;
    rows_[r].size = p.size;
  }
}

NameRef NameBlock::Add(std::string_view name) {
  if (room_ - used_ < name.size() || chunks_.empty()) {
    // Small directories take small chunks; big ones soon take whole ones.
    const std::size_t grown = std::size_t{4096} << std::min<std::size_t>(chunks_.size(), 6);
    room_ = std::min(kChunk, std::max(name.size(), grown));
    chunks_.emplace_back(new char[room_]);  // left unset: only what is written is touched
    used_ = 0;
  }
  const NameRef r{static_cast<std::uint32_t>((chunks_.size() - 1) << kChunkBits | used_),
                  static_cast<std::uint16_t>(name.size())};
  std::copy(name.begin(), name.end(), chunks_.back().get() + used_);
  used_ += name.size();
  return r;
}

namespace {
// A name's bytes from `from` on as a big-endian number of `count` bytes
// (at most 8), those past its end zero.
std::uint64_t BytesAt(std::string_view name, std::size_t from, std::size_t count) {
  std::uint64_t v = 0;
  for (std::size_t k = 0; k < count; ++k)
    v = v << 8 | (from + k < name.size() ? static_cast<unsigned char>(name[from + k]) : 0u);
  return v;
}

// Sorts indices by the text nameAt gives for each, byte by byte. The names
// of a big directory mostly share their beginning (PATIENT_RECORD_...):
// past what all of them share, their next eight bytes as a number tell
// nearly every two apart without a look at the text, and only names equal
// there are compared whole.
template <class NameAt>
void SortByText(std::vector<std::uint32_t>& indices, const NameAt& nameAt) {
  if (indices.size() < 2) return;
  const std::string_view first = nameAt(indices[0]);
  std::size_t shared = first.size();
  for (std::uint32_t i : indices) {
    const std::string_view n = nameAt(i);
    std::size_t k = 0;
    while (k < shared && k < n.size() && n[k] == first[k]) ++k;
    shared = k;
  }
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keys;
  keys.reserve(indices.size());
  for (std::uint32_t i : indices) keys.push_back({BytesAt(nameAt(i), shared, 8), i});
  std::sort(keys.begin(), keys.end());
  for (std::size_t g = 0; g < keys.size();) {
    std::size_t end = g + 1;
    while (end < keys.size() && keys[end].first == keys[g].first) ++end;
    if (end - g > 1)
      std::sort(keys.begin() + static_cast<std::ptrdiff_t>(g), keys.begin() + static_cast<std::ptrdiff_t>(end),
                [&](const auto& a, const auto& b) { return nameAt(a.second) < nameAt(b.second); });
    g = end;
  }
  for (std::size_t k = 0; k < keys.size(); ++k) indices[k] = keys[k].second;
}

// Sorts indices of different DOS names by name: twelve bytes at most, so a
// stable radix sort, last byte first, over the indices alone (no keys beside
// them: this runs at a big directory's peak of memory). A byte every name
// shares (a common extension, the point) costs one counting pass; bytes
// past a name's end count as 0, below every name character.
void SortByDosName(std::vector<std::uint32_t>& indices, const std::vector<DosName>& dos) {
  std::vector<std::uint32_t> sorted(indices.size());
  for (int k = 11; k >= 0; --k) {
    auto byteOf = [&dos, k](std::uint32_t i) -> std::size_t {
      const DosName& d = dos[i];
      return k < d.size ? static_cast<unsigned char>(d.chars[static_cast<std::size_t>(k)]) : 0u;
    };
    std::array<std::size_t, 257> start{};
    for (std::uint32_t i : indices) ++start[byteOf(i) + 1];
    if (std::find(start.begin() + 1, start.end(), indices.size()) != start.end()) continue;
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (std::uint32_t i : indices) sorted[start[byteOf(i)]++] = i;
    indices.swap(sorted);
  }
}

// The aliases given out in one naming, as the indices of the entries that
// hold them: a set of a hundred thousand names at 8 bytes a name or less.
class UsedAliases {
 public:
  explicit UsedAliases(const std::vector<DosName>& out) : out_(out) {}
  // Room for this many names, so that the set need not grow meanwhile.
  void Expect(std::size_t names) {
    if (2 * names > slots_.size()) Grow(std::bit_ceil(2 * names));
  }
  void Swap(UsedAliases& other) {
    slots_.swap(other.slots_);
    std::swap(count_, other.count_);
  }
  bool Has(std::string_view name) const { return !slots_.empty() && slots_[Find(name)] != kEmpty; }
  // Notes the name entry i holds; false when another holds it already.
  bool Insert(std::uint32_t i) {
    if (2 * (count_ + 1) > slots_.size()) Grow(std::max<std::size_t>(64, 2 * slots_.size()));
    std::uint32_t& slot = slots_[Find(out_[i].view())];
    if (slot != kEmpty) return false;
    slot = i;
    ++count_;
    return true;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  // The slot holding name, else the empty one where it would go.
  std::size_t Find(std::string_view name) const {
    std::size_t k = std::hash<std::string_view>{}(name) & (slots_.size() - 1);
    while (slots_[k] != kEmpty && out_[slots_[k]].view() != name) k = (k + 1) & (slots_.size() - 1);
    return k;
  }
  void Grow(std::size_t size) {
    std::vector<std::uint32_t> old(size, kEmpty);
    old.swap(slots_);
    for (std::uint32_t i : old)
      if (i != kEmpty) slots_[Find(out_[i].view())] = i;
  }
  const std::vector<DosName>& out_;
  std::vector<std::uint32_t> slots_;
  std::size_t count_ = 0;
};

// One naming of a directory's entries, which its phases below fill in turn.
struct Naming {
  Naming(DirNames& n, std::shared_ptr<const NameBlock> b, std::span<const NameRef> p)
      : names(n), block(std::move(b)), places(p), out(p.size()) {}
  DirNames& names;
  std::shared_ptr<const NameBlock> block;  // where every host name lies
  std::span<const NameRef> places;         // each entry's name there
  std::string_view hostName(std::size_t i) const { return block->View(places[i]); }
  const std::function<bool(std::size_t)>* narrow = nullptr;  // entries whose names are cut to kNarrowName
  std::vector<DosName> out;  // each entry's name, by entry
  UsedAliases aliasesUsed{out};
  std::vector<std::uint32_t> plain;      // host names that are 8.3 names
  std::vector<std::uint32_t> needAlias;  // entries still without a name
  std::vector<std::uint32_t> claimed;    // entries named by their own 8.3 name, in name order
  std::vector<std::uint64_t> kept;       // entries that kept an alias given before: its old row, then the entry

  std::size_t Most(std::size_t i) const { return narrow && (*narrow)(i) ? kNarrowName : 12; }
};

// Aliases given out before keep their names; the other entries are sorted
// into those whose host name is an 8.3 name and those that need an alias.
void KeepGivenAliases(Naming& w) {
  w.kept.reserve(w.names.aliases.size());
  for (std::uint32_t i = 0; i < w.out.size(); ++i) {
    // A table's aliases are all different, so each one kept is free.
    if (auto row = w.names.aliases.empty() ? std::nullopt : w.names.aliases.Find(w.hostName(i))) {
      w.out[i] = w.names.aliases.Alias(*row);
      w.kept.push_back(static_cast<std::uint64_t>(*row) << 32 | i);
      continue;
    }
    if (auto shortName = ShortDosName(w.hostName(i)); shortName && shortName->size <= w.Most(i)) {
      w.out[i] = *shortName;
      w.plain.push_back(i);
    } else {
      w.needAlias.push_back(i);
    }
  }
  // The set of names taken is only asked while other names are given: a
  // directory listed again unchanged never builds it.
  if (w.plain.empty() && w.needAlias.empty()) return;
  w.aliasesUsed.Expect(w.kept.size() + w.needAlias.size());
  for (std::uint64_t k : w.kept) w.aliasesUsed.Insert(static_cast<std::uint32_t>(k));
}

// Host names that are 8.3 names take themselves: of several that give one
// name (case variants), the one that held it before, else the first in host
// name order. Sorted by DOS name, this is also the listing's order.
void ClaimOwnNames(Naming& w) {
  SortByName(w.plain, w.out, [&w](std::size_t i) { return w.hostName(i); });
  w.claimed.reserve(w.plain.size());
  for (std::size_t g = 0; g < w.plain.size();) {
    std::size_t end = g + 1;
    while (end < w.plain.size() && w.out[w.plain[end]] == w.out[w.plain[g]]) ++end;
    std::size_t winner = g;
    for (std::size_t k = g; end - g > 1 && k < end; ++k)
      if (HoldsOwnName(w.names, w.hostName(w.plain[k]))) {
        winner = k;
        break;
      }
    for (std::size_t k = g; k < end; ++k) {
      if (k == winner && !w.aliasesUsed.Has(w.out[w.plain[k]].view()))
        w.claimed.push_back(w.plain[k]);
      else
        w.needAlias.push_back(w.plain[k]);
    }
    g = end;
  }
}

// Then aliases in host name order, each stem counting on from where it
// stopped, so that a directory of thousands of similar long names stays
// quick. An entry no alias can be made for keeps the empty name.
void GiveAliases(Naming& w) {
  if (w.needAlias.empty()) return;
  // A name an entry claimed as its own; the aliases given are the set's to tell.
  auto claimed = [&](std::string_view name) {
    if (w.claimed.empty()) return false;
    auto at = std::lower_bound(w.claimed.begin(), w.claimed.end(), name,
                               [&](std::uint32_t i, std::string_view v) { return w.out[i].view() < v; });
    return at != w.claimed.end() && w.out[*at].view() == name;
  };
  SortByText(w.needAlias, [&w](std::size_t i) { return w.hostName(i); });
  w.aliasesUsed.Expect(w.kept.size() + w.needAlias.size());
  std::unordered_map<std::string, int> nextNumber;
  // Names in host name order mostly share their stem with the one before.
  AliasStem last;
  int* counter = nullptr;
  for (std::uint32_t i : w.needAlias) {
    w.out[i] = DosName();
    AliasStem stem = MakeStem(w.hostName(i));
    if (!counter || stem.base != last.base || stem.ext != last.ext) {
      counter = &nextNumber[stem.base + "." + stem.ext];
      last = stem;
    }
    int& number = *counter;
    if (number == 0) number = 1;
    for (; number <= 9999999; ++number) {
      const DosName alias = AliasName(stem, number, w.Most(i));
      if (claimed(alias.view())) continue;
      w.out[i] = alias;
      if (w.aliasesUsed.Insert(i)) {  // one look at the set: free, and now taken
        ++number;
        break;
      }
      w.out[i] = DosName();
    }
  }
}

// Names of entries that have gone are forgotten; the rest are kept for the
// next naming. Gives the entries named by alias, in host name order: the
// aliases kept (in the order of the table they came from) merged with the
// new ones (given in that order).
std::vector<std::uint32_t> RememberNames(Naming& w) {
  auto byHost = [&](std::uint32_t a, std::uint32_t b) { return w.hostName(a) < w.hostName(b); };
  std::sort(w.kept.begin(), w.kept.end());
  std::vector<std::uint32_t> kept, given;
  kept.reserve(w.kept.size());
  for (std::uint64_t k : w.kept) kept.push_back(static_cast<std::uint32_t>(k));
  std::vector<std::uint64_t>().swap(w.kept);
  given.reserve(w.needAlias.size());
  for (std::uint32_t i : w.needAlias)
    if (!w.out[i].empty()) given.push_back(i);
  std::vector<std::uint32_t> aliased;
  aliased.reserve(kept.size() + given.size());
  std::merge(kept.begin(), kept.end(), given.begin(), given.end(), std::back_inserter(aliased), byHost);

  DirNames next;
  next.listed = true;
  next.own.reserve(w.claimed.size());
  for (std::uint32_t i : w.claimed) next.own.push_back(HostNameHash(w.hostName(i)));
  if (given.empty() && kept.size() == w.names.aliases.size()) {
    // Every alias given before, and no other: the table stands as it was,
    // and a directory listed again holds no second copy of it meanwhile;
    // its host names move to the new listing's block, so that the old
    // one can go. Row r is kept[r]'s, the rows all kept in their order.
    next.aliases = std::move(w.names.aliases);
    if (!kept.empty()) next.aliases.Move(w.block, [&](std::size_t r) { return w.places[kept[r]]; });
  } else if (!aliased.empty()) {
    next.aliases.Reserve(w.block, aliased.size());
    for (std::uint32_t i : aliased) next.aliases.Add(w.places[i], w.out[i]);
  }
  w.names = std::move(next);
  return aliased;
}

// Every named entry in DOS name order: the claimed ones are in it already,
// the aliased ones are merged in.
void ListingOrder(const Naming& w, std::vector<std::uint32_t> aliased, std::vector<std::uint32_t>& order) {
  auto byName = [&](std::uint32_t a, std::uint32_t b) { return w.out[a] < w.out[b]; };
  SortByDosName(aliased, w.out);
  order.clear();
  order.reserve(w.claimed.size() + aliased.size());
  std::merge(w.claimed.begin(), w.claimed.end(), aliased.begin(), aliased.end(), std::back_inserter(order), byName);
}
}  // namespace


std::vector<DosName> AssignDosNames(DirNames& names, std::shared_ptr<const NameBlock> block,
                                    std::span<const NameRef> places, std::vector<std::uint32_t>* order,
                                    const std::function<bool(std::size_t)>* narrow) {
  Naming w(names, std::move(block), places);
  w.narrow = narrow;
  KeepGivenAliases(w);
  ClaimOwnNames(w);
  GiveAliases(w);
  std::vector<std::uint32_t> aliased = RememberNames(w);
  // What only the naming needed goes before the listing's order is sorted:
  // a big directory's peak of memory is there.
  UsedAliases(w.out).Swap(w.aliasesUsed);
  std::vector<std::uint32_t>().swap(w.needAlias);
  std::vector<std::uint32_t>().swap(w.plain);
  if (order) ListingOrder(w, std::move(aliased), *order);
  return std::move(w.out);
}

namespace {
// The other case of each character that has one (the highest code whose
// upper case it is), so that a name's variants are made without a search
// of the code page for each of its characters.
constexpr std::array<std::uint8_t, 256> kLowerCase = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
  for (int c = 0; c < 256; ++c)
    if (const std::uint8_t u = dos_detail::kUpper[static_cast<std::size_t>(c)]; u != c) t[u] = static_cast<std::uint8_t>(c);
  return t;
}();
}  // namespace

std::size_t CaseVariantCount(std::string_view dosName) {
  int cased = 0;
  for (char c : dosName)
    if (const auto u = static_cast<std::uint8_t>(c); kLowerCase[u] != u) ++cased;
  return cased > 11 ? 0 : std::size_t{1} << cased;
}

bool IsCaseVariant(std::string_view hostName, std::string_view dosName) {
  if (CaseVariantCount(dosName) == 0) return false;
  // A variant is made of the code page's glyphs alone, each the name's own
  // character or its other case.
  const std::string bytes = cp866::FromUtf8(hostName);
  if (bytes.size() != dosName.size() || cp866::ToUtf8(bytes) != hostName) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto u = static_cast<std::uint8_t>(dosName[i]), h = static_cast<std::uint8_t>(bytes[i]);
    if (h != u && !(kLowerCase[u] != u && h == kLowerCase[u])) return false;
  }
  return true;
}

std::vector<std::string> CaseVariants(std::string_view dosName) {
  // Each character as UTF-8, and its other case where it has one.
  std::vector<std::pair<std::string, std::string>> chars;
  int cased = 0;
  for (char c : dosName) {
    auto upper = static_cast<std::uint8_t>(c);
    std::string u = cp866::ToUtf8(std::string_view(&c, 1));
    std::string l;
    if (const std::uint8_t lower = kLowerCase[upper]; lower != upper) {
      const char lc = static_cast<char>(lower);
      l = cp866::ToUtf8(std::string_view(&lc, 1));
    }
    if (!l.empty()) ++cased;
    chars.emplace_back(std::move(u), std::move(l));
  }
  std::vector<std::string> out;
  if (cased > 11) return out;
  for (std::uint32_t mask = 0; mask < (1u << cased); ++mask) {
    std::string name;
    int bit = 0;
    for (const auto& [u, l] : chars) {
      if (l.empty()) {
        name += u;
        continue;
      }
      name += (mask >> bit++) & 1 ? l : u;
    }
    out.push_back(std::move(name));
  }
  return out;
}

namespace {
// The eleven characters of a directory entry's name field: name padded to 8,
// extension padded to 3.
std::string Fcb(std::string_view s) {
  std::string out;
  if (s == "." || s == "..") {
    out = s;
    out.resize(11, ' ');
    return out;
  }
  auto field = [&out](std::string_view part, std::size_t width) {
    std::size_t begin = out.size();
    for (char c : part) {
      if (c == '*') {
        out.resize(begin + width, '?');
        return;
      }
      if (out.size() - begin < width) out.push_back(static_cast<char>(DosUpper(static_cast<std::uint8_t>(c))));
    }
    out.resize(begin + width, ' ');
  };
  const NameParts parts(s);
  field(parts.base, 8);
  field(parts.ext, 3);
  return out;
}

// Two directory entries' name fields, the first's "?" matching any character.
bool FieldsMatch(std::string_view maskFcb, std::string_view nameFcb) {
  for (std::size_t i = 0; i < 11; ++i)
    if (maskFcb[i] != '?' && maskFcb[i] != nameFcb[i]) return false;
  return true;
}
}  // namespace

bool MatchMask(std::string_view mask, std::string_view name) { return MatchFcb(MaskFcb(mask), name); }

std::string MaskFcb(std::string_view mask) { return Fcb(mask); }

bool MatchFcb(std::string_view maskFcb, std::string_view name) {
  if (maskFcb == "???????????") return true;
  if (name == "." || name == "..") return FieldsMatch(maskFcb, Fcb(name));
  // The name's two fields, padded with blanks, without building them. The
  // extension first: a search of a big directory for one extension tells
  // most names apart there, and a "?" in the mask needs no look at the name.
  const NameParts split(name);
  const std::string_view parts[2] = {split.base, split.ext};
  const std::size_t widths[2] = {8, 3}, starts[2] = {0, 8};
  for (int f = 1; f >= 0; --f) {
    for (std::size_t k = 0; k < widths[f]; ++k) {
      const char m = maskFcb[starts[f] + k];
      if (m == '?') continue;
      const char c = k < parts[f].size() ? static_cast<char>(DosUpper(static_cast<std::uint8_t>(parts[f][k]))) : ' ';
      if (m != c) return false;
    }
  }
  return true;
}

