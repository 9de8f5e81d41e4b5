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

DirectoryNames NamesInDirectory(const std::string& dir) {
  DirectoryNames names;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
  if (!d) return names;
  while (dirent* e = readdir(d.get())) names[Upper(e->d_name)].push_back(e->d_name);
  return names;
}

StripNames::StripNames(const std::string& recordName, long long count, const DirectoryNames& taken, bool replace)
    : taken_(taken), replace_(replace) {
  for (char c : recordName)
    if (std::isalnum(static_cast<unsigned char>(c))) prefix_ += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (prefix_.empty()) prefix_ = "ECG";
  // One width for the whole run, at least three digits, so the names sort
  // in the strips' order: the narrowest that leaves enough free numbers.
  for (std::size_t width = 3; width <= 7; ++width) {
    width_ = width;
    long long last = 1, free = 0;
    for (std::size_t i = 0; i < width; ++i) last *= 10;
    for (long long number = 1; number < last && free < count; ++number)
      free += replace || !taken.count(NameOf(number));
    if (free >= count) return;
  }
  width_ = 0;
}

std::string StripNames::NameOf(long long number) const {
  std::string digits = std::to_string(number);
  digits.insert(0, width_ - digits.size(), '0');
  return prefix_.substr(0, 7 - width_) + "_" + digits + ".CAR";
}

std::string StripNames::Next() {
  for (;;) {
    std::string name = NameOf(++number_);
    if (replace_ || !taken_.count(name)) return name;
  }
}
