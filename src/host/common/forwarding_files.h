// A file system over the host's own that shows some paths as its own (a
// record as a folder of strips): everything else goes to the real one, and
// what it shows is never written, renamed or removed, whoever shows it.
#pragma once
#include <string>

#include "platform/host_files.h"

class ForwardingFiles : public HostFileSystem {
 public:
  explicit ForwardingFiles(HostFileSystem& real) : real_(real) {}

  // Whether a path is one this file system shows (a record, or in one).
  virtual bool Shows(const std::string& path) = 0;
  // Whether a handle is one this file system gave.
  virtual bool Gave(int handle) = 0;

  // Listing, looking at, opening, reading and closing are each file
  // system's own. The refusals are shared: a path shown here cannot be
  // created (a strip that is there "exists"), written, renamed or removed.
  int Create(const std::string& path, bool exclusive, int& handle) final;
  int Write(int handle, std::span<const std::uint8_t> from, std::size_t& put) final;
  int Rename(const std::string& from, const std::string& to) final;
  int Remove(const std::string& path) final;
  std::string ExecutablePath() final;
  std::string WorkingDir() final;
  bool ListsCheaply() override { return real_.ListsCheaply(); }

 protected:
  HostFileSystem& real_;
};
