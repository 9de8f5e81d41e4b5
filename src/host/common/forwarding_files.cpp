#include "host/common/forwarding_files.h"

int ForwardingFiles::Create(const std::string& path, bool exclusive, int& handle) {
  if (Shows(path)) return exclusive && Stat(path) ? kDosFileExists : kDosAccessDenied;
  return real_.Create(path, exclusive, handle);
}

int ForwardingFiles::Write(int handle, std::span<const std::uint8_t> from, std::size_t& put) {
  if (!Gave(handle)) return real_.Write(handle, from, put);
  put = 0;
  return kDosAccessDenied;
}

int ForwardingFiles::Rename(const std::string& from, const std::string& to) {
  if (Shows(from) || Shows(to)) return kDosAccessDenied;
  return real_.Rename(from, to);
}

int ForwardingFiles::Remove(const std::string& path) {
  if (Shows(path)) return kDosAccessDenied;
  return real_.Remove(path);
}

std::string ForwardingFiles::ExecutablePath() { return real_.ExecutablePath(); }
std::string ForwardingFiles::WorkingDir() { return real_.WorkingDir(); }
