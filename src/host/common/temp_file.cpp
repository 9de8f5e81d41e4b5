#include "host/common/temp_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

std::FILE* CreateBeside(const std::string& target, std::string& tempPath) {
  std::vector<char> name(target.begin(), target.end());
  for (char c : std::string_view(".XXXXXX")) name.push_back(c);
  name.push_back('\0');
  static_assert(std::string_view(".XXXXXX").size() == kTempSuffixLength);
  // mkstemp opens with O_CREAT | O_EXCL: it makes a new file or fails.
  const int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  tempPath = name.data();
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    unlink(tempPath.c_str());
  }
  return file;
}

bool CommitBeside(std::FILE* file, const std::string& tempPath, const std::string& target) {
  const bool written = std::fflush(file) == 0 && !std::ferror(file);
  const bool closed = std::fclose(file) == 0;
  if (written && closed && std::rename(tempPath.c_str(), target.c_str()) == 0) return true;
  unlink(tempPath.c_str());
  return false;
}

bool WriteFileWhole(const std::string& target, std::string_view bytes) {
  std::string temp;
  std::FILE* file = CreateBeside(target, temp);
  if (!file) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  return CommitBeside(file, temp, target);
}
