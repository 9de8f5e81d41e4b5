// libFuzzer target: the DOS name layer. The input is a list of host names
// split at "/" (which no host name holds), the first also tried as a mask
// and as a typed name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"

namespace {
// A name the directory holds is a typed name that stays itself.
bool Valid83(const std::string& name) {
  if (name.empty() || name.size() > 12) return false;
  auto again = NormalizeDosName(name);
  return again && *again == name;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<HostEntry> entries;
  std::set<std::string> hostNames;
  for (std::size_t start = 0; start <= input.size() && entries.size() < 64;) {
    std::size_t end = std::min(input.find('/', start), input.size());
    std::string name(input.substr(start, end - start));
    if (!name.empty() && name != "." && name != ".." && name.find('\0') == std::string::npos &&
        hostNames.insert(name).second)
      entries.push_back({name, HostKind::Regular, true, 0});
    start = end + 1;
  }

  std::string_view first = input.substr(0, input.find('/'));
  auto typed = NormalizeDosName(first, true);
  if (typed) {
    if (typed->size() > 12) std::abort();
    MatchMask(*typed, *typed);
  }
  MatchMask(first, first);
  if (auto s = ShortName(first); s && !Valid83(*s)) std::abort();

  DirNames names;
  std::vector<std::string> dos = AssignDosNames(names, entries);
  if (dos.size() != entries.size()) std::abort();
  std::set<std::string> seen;
  for (std::size_t i = 0; i < dos.size(); ++i) {
    if (dos[i].empty()) continue;
    if (!Valid83(dos[i]) || !seen.insert(dos[i]).second) std::abort();  // valid and unique
    if (!MatchMask("*.*", dos[i]) || !MatchMask(dos[i], dos[i])) std::abort();
  }
  // The same directory gives the same names, listed again or in another order.
  if (AssignDosNames(names, entries) != dos) std::abort();
  std::vector<HostEntry> reversed(entries.rbegin(), entries.rend());
  DirNames fresh;
  std::vector<std::string> again = AssignDosNames(fresh, reversed);
  for (std::size_t i = 0; i < dos.size(); ++i)
    if (again[dos.size() - 1 - i] != dos[i]) std::abort();
  // The listing's order: every named entry once, in rising byte order.
  std::vector<std::uint32_t> order;
  DirNames listed;
  AssignDosNames(listed, entries, &order);
  if (order.size() != seen.size()) std::abort();
  for (std::size_t k = 1; k < order.size(); ++k)
    if (!(dos[order[k - 1]] < dos[order[k]])) std::abort();
  return 0;
}
