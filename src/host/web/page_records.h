// The page's files with records shown as folders, as the desktop's record
// folders show them, but made by the records program (records.js) that the
// page loads once a record is added: until then, and for every path that
// is neither a record nor in one, the page's own files answer.
#pragma once
#include <set>
#include <string>

#include "platform/host_files.h"

class PageRecords : public HostFileSystem {
 public:
  explicit PageRecords(HostFileSystem& real) : real_(real) {}

  void EachEntry(const std::string& dir, const std::function<void(HostEntry&&)>& take) override;
  std::optional<HostEntry> Stat(const std::string& path) override;
  int Open(const std::string& path, bool write, int& handle) override;
  int Read(int handle, std::span<std::uint8_t> into, std::size_t& got) override;
  int Create(const std::string& path, bool exclusive, int& handle) override;
  int Write(int handle, std::span<const std::uint8_t> from, std::size_t& put) override;
  int Close(int handle) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  std::string RealPath(const std::string& path) override;
  std::string ExecutablePath() override;
  std::string WorkingDir() override;

 private:
  HostFileSystem& real_;
  std::set<int> strips_;  // handles the records program gave
};
