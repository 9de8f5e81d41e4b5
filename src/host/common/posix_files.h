// The host's own files through POSIX calls, for both front-ends.
#pragma once
#include <memory>
#include <string>

#include "platform/host_files.h"

struct Pc;
struct HostOptions;

class PosixFiles : public HostFileSystem {
 public:
  std::vector<HostEntry> ListDir(const std::string& dir) override;
  std::optional<HostEntry> Stat(const std::string& path) override;
  int Open(const std::string& path, bool write, int& handle) override;
  int Read(int handle, std::span<std::uint8_t> into, std::size_t& got) override;
  int Close(int handle) override;
  std::string RealPath(const std::string& path) override;
  std::string ExecutablePath() override;
  std::string WorkingDir() override;
};

// Gives the PC the host's files and mounts the drives the options name
// (C: is the host's root unless an option mounts C:). Returns the empty text,
// or one line naming a mount that failed.
std::string AttachHostFiles(Pc& pc, const HostOptions& options);
