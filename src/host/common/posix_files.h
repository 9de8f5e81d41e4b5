// The host's own files through POSIX calls, for both front-ends.
#pragma once
#include <string>

#include "platform/host_files.h"

struct Pc;
struct HostOptions;

class PosixFiles : public HostFileSystem {
 public:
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
};

// Brings the directory that holds path to the disk, so that a name just
// moved or made there stays after a power cut: 0, or the errno. A file
// system that cannot sync a directory (EINVAL) counts as done.
int SyncDirectoryOf(const std::string& path);

// Mounts the drives the options name on a PC made with the host's files
// (C: is the host's root unless an option mounts C:). Returns the empty text,
// or one line naming a mount that failed.
std::string MountHostDrives(Pc& pc, const HostOptions& options);
