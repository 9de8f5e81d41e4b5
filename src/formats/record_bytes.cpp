#include "formats/record_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "formats/fail.h"

bool IsRegularFile(const std::string& path, long long* size) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size) *size = st.st_size;
  return true;
}

std::string NotAFileKind(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "a device";
}

OpenFile::~OpenFile() {
  if (fd >= 0) close(fd);
}

std::shared_ptr<OpenFile> OpenForReading(const std::string& path, std::string& error) {
  auto f = std::make_shared<OpenFile>();
  // O_NONBLOCK: a FIFO put in the file's place between the check and the
  // open must not hang the open; fstat then refuses it.
  f->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (f->fd < 0) return error = path + ": " + std::strerror(errno), nullptr;
  if (fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode)) return error = path + ": not a regular file", nullptr;
  f->size = st.st_size;
  return f;
}

bool ReadAt(const OpenFile& file, long long offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = pread(file.fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + static_cast<long long>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string FileHead(const std::string& path, std::size_t n) {
  std::string error;
  auto f = OpenForReading(path, error);
  if (!f) return {};
  std::string out(std::min<std::size_t>(n, static_cast<std::size_t>(f->size)), '\0');
  if (!ReadAt(*f, 0, std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()))) return {};
  return out;
}

bool ReadWholeFile(const std::string& path, long long maxBytes, std::string& out, std::string& error) {
  auto f = OpenForReading(path, error);
  if (!f) return false;
  if (f->size > maxBytes)
    return Fail(error, path + ": too large (" + std::to_string(f->size) + " bytes; at most " + std::to_string(maxBytes) + ")");
  out.assign(static_cast<std::size_t>(f->size), '\0');
  if (!ReadAt(*f, 0, std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size())))
    return Fail(error, path + ": cannot be read");
  return true;
}

std::string FileStem(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
