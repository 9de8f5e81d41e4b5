#include "import/strip_names.h"

#include <dirent.h>

#include <cctype>
#include <memory>

namespace {
std::string Upper(const std::string& s) {
  std::string u;
  for (char c : s) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}
}  // namespace

std::map<std::string, std::string> NamesInDirectory(const std::string& dir) {
  std::map<std::string, std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
  if (!d) return names;
  while (dirent* e = readdir(d.get())) names[Upper(e->d_name)] = e->d_name;
  return names;
}

std::vector<std::string> StripNames(const std::string& recordName, long long count,
                                    const std::map<std::string, std::string>& taken, bool replace) {
  std::string prefix;
  for (char c : recordName)
    if (std::isalnum(static_cast<unsigned char>(c))) prefix += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (prefix.empty()) prefix = "ECG";
  // One width for the whole run, at least three digits, so the names sort
  // in the strips' order: the narrowest that leaves enough free numbers.
  std::vector<std::string> names;
  for (std::size_t width = 3; width <= 7 && static_cast<long long>(names.size()) < count; ++width) {
    names.clear();
    long long last = 1;
    for (std::size_t i = 0; i < width; ++i) last *= 10;
    for (long long number = 1; number < last && static_cast<long long>(names.size()) < count; ++number) {
      std::string digits = std::to_string(number);
      digits.insert(0, width - digits.size(), '0');
      std::string name = prefix.substr(0, 7 - width) + "_" + digits + ".CAR";
      if (!replace && taken.count(name)) continue;
      names.push_back(name);
    }
  }
  return names;
}
