#include "host/common/host_options.h"

#include <sys/stat.h>

#include <cctype>
#include <string_view>

#include "host/common/quote.h"

namespace {
bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

int ParseHostOption(int argc, char** argv, int i, HostOptions& options, std::string& error) {
  std::string_view opt = argv[i];
  if (opt != "--drive" && opt != "--home" && opt != "--cwd" && opt != "--printer") return 0;
  if (i + 1 >= argc) {
    error = std::string(opt) + " needs a value";
    return -1;
  }
  std::string value = argv[i + 1];
  if (opt == "--drive") {
    if (value.size() < 3 || !std::isalpha(static_cast<unsigned char>(value[0])) || value[1] != '=') {
      error = "--drive wants L=DIR, not " + Quoted(value);
      return -1;
    }
    std::string dir = value.substr(2);
    if (!IsDirectory(dir)) {
      error = "--drive " + Quoted(value) + ": no such directory";
      return -1;
    }
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    std::erase_if(options.drives, [&](const DriveMount& m) { return m.letter == letter; });
    options.drives.push_back({letter, dir});
  } else if (opt == "--home" || opt == "--cwd") {
    if (!IsDirectory(value)) {
      error = std::string(opt) + " " + Quoted(value) + ": no such directory";
      return -1;
    }
    (opt == "--home" ? options.home : options.cwd) = value;
  } else {
    // A device or a file, made at the first byte; its directory must be there.
    const auto slash = value.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : value.substr(0, slash);
    if (value.empty() || value.back() == '/' || IsDirectory(value)) {
      error = "--printer " + value + ": wants a file or a device, not a directory";
      return -1;
    }
    if (!IsDirectory(dir)) {
      error = "--printer " + value + ": no such directory";
      return -1;
    }
    options.printer = value;
  }
  return 2;
}
