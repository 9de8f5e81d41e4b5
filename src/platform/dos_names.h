// DOS names for host names: upper case 8.3 names in code page 866, stable
// "~N" aliases for host names that are not 8.3, and the DOS wildcard match.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_files.h"

namespace dos_detail {
constexpr std::array<std::uint8_t, 256> UpperTable() {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    int u = c;
    if (c >= 'a' && c <= 'z') u = c - 32;
    else if (c >= 0xA0 && c <= 0xAF) u = c - 0x20;  // а-п
    else if (c >= 0xE0 && c <= 0xEF) u = c - 0x50;  // р-я
    else if (c == 0xF1 || c == 0xF3 || c == 0xF5 || c == 0xF7) u = c - 1;  // ё є ї ў
    t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(u);
  }
  return t;
}
inline constexpr std::array<std::uint8_t, 256> kUpper = UpperTable();
inline constexpr std::array<bool, 256> kNameChars = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<std::size_t>(c)] = c > ' ' && c != 0x7F && c != 0xFF &&
           std::string_view("\"*+,./:;<=>?[\\]|").find(static_cast<char>(c)) == std::string_view::npos;
  return t;
}();
}  // namespace dos_detail
// Both are tables, since listings of big directories ask them for every
// character.
// Code page 866 upper case: Latin and Cyrillic letters, others unchanged.
inline std::uint8_t DosUpper(std::uint8_t c) { return dos_detail::kUpper[c]; }
std::string DosUpper(std::string_view text);
// True for a code page 866 character that a DOS file name may hold.
inline bool DosNameChar(std::uint8_t c) { return dos_detail::kNameChars[c]; }

// A name read once at its first point, as DOS reads a name: the name before
// the point and the extension after it. Every rule over 8.3 names below
// (what is one, how a typed one is cut, how one fills a directory entry's
// eleven characters) asks this rather than looking for the point again.
struct NameParts {
  std::string_view base, ext;
  bool dotted = false;  // a point was there, even with nothing after it
  explicit NameParts(std::string_view name) {
    const std::size_t dot = name.find('.');
    base = name.substr(0, dot);
    dotted = dot != std::string_view::npos;
    if (dotted) ext = name.substr(dot + 1);
  }
  // The shape of an 8.3 name: 1 to 8 characters, then none or a point and
  // 1 to 3 (its characters are the caller's to check).
  bool Fits83() const { return !base.empty() && base.size() <= 8 && ext.size() <= 3 && (!dotted || !ext.empty()); }
};

// The 8.3 name of a host name (UTF-8) when it is one already, upper case in
// code page 866; nothing when the host name needs an alias.
std::optional<std::string> ShortName(std::string_view hostName);
// A name as a program typed it (code page 866), made into the form the
// directory holds: upper case, name cut to 8 and extension to 3 characters,
// as DOS does. "." and ".." stay. Nothing when it holds a forbidden character;
// with wildcards, "*" and "?" are allowed.
std::optional<std::string> NormalizeDosName(std::string_view dosName, bool wildcards = false);

// An 8.3 name held in place, for listings of many names.
struct DosName {
  std::array<char, 12> chars{};
  std::uint8_t size = 0;
  DosName() = default;
  explicit DosName(std::string_view s) : size(static_cast<std::uint8_t>(std::min<std::size_t>(s.size(), 12))) {
    std::copy_n(s.data(), size, chars.data());
  }
  std::string_view view() const { return {chars.data(), size}; }
  bool empty() const { return size == 0; }
  friend bool operator==(const DosName& a, const DosName& b) { return a.view() == b.view(); }
  friend bool operator<(const DosName& a, const DosName& b) { return a.view() < b.view(); }
};

// Host names one after another in chunks that never move as the block
// grows: a listing of a hundred thousand names is neither copied nor held
// twice while it is read, and a directory's aliases share it with the
// listing. A name is found again by the place Add gave it.
struct NameRef {
  std::uint32_t at = 0;
  std::uint16_t size = 0;
};
class NameBlock {
 public:
  // A name of at most 0xFFFF bytes.
  NameRef Add(std::string_view name);
  std::string_view View(NameRef r) const {
    return {chunks_[r.at >> kChunkBits].get() + (r.at & (kChunk - 1)), r.size};
  }

 private:
  // A chunk holds 256 KB at most (the first few less, for small
  // directories), so any name fits one and a place is its chunk and where
  // in it the name begins.
  static constexpr unsigned kChunkBits = 18;
  static constexpr std::size_t kChunk = std::size_t{1} << kChunkBits;
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t used_ = 0, room_ = 0;  // of the last chunk
};

// The "~N" aliases of one directory's host names. A directory of a hundred
// thousand long names holds as many aliases, so they are kept packed: each
// with the place of its host name in a block of names (the listing's own,
// shared) in a row of 20 bytes, the rows in host name order.
class AliasTable {
 public:
  // The row of a host name that holds an alias (rows go in host name
  // order), and a row's alias.
  std::optional<std::size_t> Find(std::string_view hostName) const;
  const DosName& Alias(std::size_t row) const { return rows_[row].alias; }
  // The host name holding an alias, if one does.
  std::optional<std::string_view> HostOf(std::string_view alias) const;
  bool empty() const { return rows_.empty(); }
  std::size_t size() const { return rows_.size(); }
  // Filling: the block the host names lie in and room for the rows first
  // (a big table is never copied to grow), then the rows in host name order.
  void Reserve(std::shared_ptr<const NameBlock> block, std::size_t rows);
  void Add(NameRef hostName, const DosName& alias);
  // The same rows, their host names now in another block: placeOf gives
  // each row's place there.
  void Move(std::shared_ptr<const NameBlock> block, const std::function<NameRef(std::size_t)>& placeOf);

 private:
  struct Row {  // 20 bytes: a NameRef's padding is not spent
    std::uint32_t at;
    std::uint16_t size;
    DosName alias;
  };
  std::string_view Host(const Row& r) const { return hosts_->View({r.at, r.size}); }
  std::shared_ptr<const NameBlock> hosts_;
  std::vector<Row> rows_;
};

// DOS names given out in one host directory. Names stay what they were for as
// long as the host entry exists, so a name seen once keeps naming the same
// file. A directory of many plain 8.3 names is common and large, so a host
// name that holds its own 8.3 name is kept as a hash alone (8 bytes); two
// names that share a hash could only ever differ in which of two case
// variants of one name keeps the plain name.
struct DirNames {
  AliasTable aliases;             // host name -> "~N" alias
  std::vector<std::size_t> own;   // hashes of host names holding their 8.3 name
  bool listed = false;            // every entry has been named at least once
};
std::size_t HostNameHash(std::string_view hostName);
bool HoldsOwnName(const DirNames& names, std::string_view hostName);
void NoteOwnName(DirNames& names, std::string_view hostName);
// The DOS names of entries, in the entries' order, and the updated names of
// that directory. An entry no alias can be made for gets the empty text.
// With order, also the indices of the named entries in DOS name order.
std::vector<std::string> AssignDosNames(DirNames& names, const std::vector<HostEntry>& entries,
                                        std::vector<std::uint32_t>* order = nullptr);
// The same for host names that lie in block at the places given, in their
// order; the aliases keep their host names there rather than a copy. With
// narrow, the entries it is true for take no name longer than kNarrowName:
// an 8.3 name longer than that is aliased, and the alias is cut to fit.
std::vector<DosName> AssignDosNames(DirNames& names, std::shared_ptr<const NameBlock> block,
                                    std::span<const NameRef> places, std::vector<std::uint32_t>* order = nullptr,
                                    const std::function<bool(std::size_t)>* narrow = nullptr);
// The longest DOS name of a file shown as a folder: with its brackets it
// fills the chooser's 13-column cell and no more.
inline constexpr std::size_t kNarrowName = 11;
// Every host name (UTF-8) whose 8.3 name is the given one (code page 866,
// upper case): the same name in each mix of upper and lower case letters,
// at most 2048 of them. Empty for a name with more cased letters than that.
std::vector<std::string> CaseVariants(std::string_view dosName);
// How many CaseVariants gives, without making them; 0 for none.
std::size_t CaseVariantCount(std::string_view dosName);
// Whether a host name is one of CaseVariants(dosName).
bool IsCaseVariant(std::string_view hostName, std::string_view dosName);

// DOS wildcard rules over 8.3 names: "?" matches any one character or the
// blank padding, "*" fills the rest of the name or the extension with "?";
// a mask without a point matches only names without an extension.
bool MatchMask(std::string_view mask, std::string_view name);
// The same in two steps, for one mask over many names: the mask's eleven
// characters, then a name against them.
std::string MaskFcb(std::string_view mask);
bool MatchFcb(std::string_view maskFcb, std::string_view name);
