#include "platform/dos_names.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/cp866.h"

std::uint8_t DosUpper(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 32);
  if (c >= 0xA0 && c <= 0xAF) return static_cast<std::uint8_t>(c - 0x20);  // а-п
  if (c >= 0xE0 && c <= 0xEF) return static_cast<std::uint8_t>(c - 0x50);  // р-я
  if (c == 0xF1 || c == 0xF3 || c == 0xF5 || c == 0xF7) return static_cast<std::uint8_t>(c - 1);  // ё є ї ў
  return c;
}

std::string DosUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(DosUpper(static_cast<std::uint8_t>(c)));
  return out;
}

bool DosNameChar(std::uint8_t c) {
  if (c <= ' ' || c == 0x7F || c == 0xFF) return false;
  return std::string_view("\"*+,./:;<=>?[\\]|").find(static_cast<char>(c)) == std::string_view::npos;
}

namespace {
// The host name in code page 866, and whether every byte of it made it.
std::string ToCp866(std::string_view hostName, bool& whole) {
  std::string out;
  whole = true;
  for (std::size_t i = 0; i < hostName.size();) {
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
  AliasStem stem;
  stem.base = Letters(ToCp866(body.substr(0, dot), whole), 6);
  if (dot != std::string_view::npos) stem.ext = Letters(ToCp866(body.substr(dot + 1), whole), 3);
  if (stem.base.empty()) stem.base = "_";
  return stem;
}

std::string AliasName(const AliasStem& stem, int n) {
  std::string tail = "~" + std::to_string(n);
  std::string base = stem.base.substr(0, tail.size() >= 8 ? 0 : 8 - tail.size());
  return base + tail + (stem.ext.empty() ? "" : "." + stem.ext);
}
}  // namespace

std::optional<std::string> ShortName(std::string_view hostName) {
  bool whole = false;
  std::string name = ToCp866(hostName, whole);
  if (!whole || name.empty()) return std::nullopt;
  std::size_t dot = name.find('.');
  std::string_view base = std::string_view(name).substr(0, dot);
  std::string_view ext = dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
  if (dot != std::string::npos && ext.empty()) return std::nullopt;  // "NAME." is no DOS name
  if (!AllNameChars(base) || !AllNameChars(ext)) return std::nullopt;
  return DosUpper(name);
}

std::optional<std::string> NormalizeDosName(std::string_view dosName, bool wildcards) {
  if (dosName == "." || dosName == "..") return std::string(dosName);
  std::size_t dot = dosName.find('.');
  std::string_view base = dosName.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : dosName.substr(dot + 1);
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

std::vector<std::string> AssignDosNames(DirNames& names, const std::vector<HostEntry>& entries) {
  // Work in host name order, so the same directory always gives the same
  // aliases, whatever order the host lists it in.
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return entries[a].name < entries[b].name; });

  std::vector<std::string> out(entries.size());
  std::unordered_set<std::string> used;
  used.reserve(entries.size() * 2);
  std::vector<std::size_t> fresh;
  // Names given out before keep their names.
  for (std::size_t i : order) {
    auto it = names.find(entries[i].name);
    if (it != names.end() && used.insert(it->second).second)
      out[i] = it->second;
    else
      fresh.push_back(i);
  }
  // Then host names that are 8.3 names already take themselves.
  std::vector<std::size_t> needAlias;
  for (std::size_t i : fresh) {
    auto shortName = ShortName(entries[i].name);
    if (shortName && used.insert(*shortName).second)
      out[i] = *shortName;
    else
      needAlias.push_back(i);
  }
  // Then aliases, each stem counting on from where it stopped, so that a
  // directory of thousands of similar long names stays quick.
  std::unordered_map<std::string, int> nextNumber;
  for (std::size_t i : needAlias) {
    AliasStem stem = MakeStem(entries[i].name);
    int& n = nextNumber[stem.base + "." + stem.ext];
    if (n == 0) n = 1;
    for (; n <= 9999999; ++n) {
      std::string alias = AliasName(stem, n);
      if (used.insert(alias).second) {
        out[i] = alias;
        ++n;
        break;
      }
    }
  }
  // Names of entries that have gone are forgotten; the rest are kept.
  if (!fresh.empty() || names.size() != entries.size()) {
    DirNames kept;
    kept.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (!out[i].empty()) kept.emplace(entries[i].name, out[i]);
    names = std::move(kept);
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
  std::size_t dot = s.find('.');
  field(s.substr(0, dot), 8);
  field(dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1), 3);
  return out;
}
}  // namespace

bool MatchMask(std::string_view mask, std::string_view name) {
  std::string m = Fcb(mask), n = Fcb(name);
  for (std::size_t i = 0; i < 11; ++i)
    if (m[i] != '?' && m[i] != n[i]) return false;
  return true;
}
