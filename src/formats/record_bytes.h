// Plumbing the binary record readers share: whole regular files only (never
// a FIFO or a device that would hang a read), bounded reads, and
// little-endian fields.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

// Whether path is a regular file; its size in *size.
bool IsRegularFile(const std::string& path, long long* size = nullptr);
// What path names when it is there but is no regular file: "a directory",
// "a FIFO", "a device" or "a socket"; empty for a regular file or nothing.
std::string NotAFileKind(const std::string& path);
// Up to n bytes from the start of a regular file; empty for anything else.
std::string FileHead(const std::string& path, std::size_t n);
// The whole of a regular file of at most maxBytes; false with one line
// naming the file and the cause.
bool ReadWholeFile(const std::string& path, long long maxBytes, std::string& out, std::string& error);

// An open file read at offsets; shared by a record's reader and its copies.
struct OpenFile {
  int fd = -1;
  long long size = 0;
  ~OpenFile();
};
std::shared_ptr<OpenFile> OpenForReading(const std::string& path, std::string& error);
// Fills out from offset; false when the file ends first or cannot be read.
bool ReadAt(const OpenFile& file, long long offset, std::span<std::uint8_t> out);

// The file name without its directory and last extension.
std::string FileStem(const std::string& path);

inline std::uint64_t LeUnsigned(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
inline std::int64_t LeSigned(const std::uint8_t* p, int bytes) {
  std::uint64_t v = LeUnsigned(p, bytes);
  if (bytes < 8 && (v >> (8 * bytes - 1) & 1)) v |= ~std::uint64_t{0} << (8 * bytes);
  return static_cast<std::int64_t>(v);
}
inline double LeFloat64(const std::uint8_t* p) {
  std::uint64_t v = LeUnsigned(p, 8);
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}
inline float LeFloat32(const std::uint8_t* p) {
  auto v = static_cast<std::uint32_t>(LeUnsigned(p, 4));
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}
