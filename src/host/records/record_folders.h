// The host's files with every ECG record shown as a folder of cardiogram
// strips. A record file that one of the readers knows by its name (WFDB
// ".hea", EDF, ...) and, where others use the name too (".xml"), by its
// first bytes, is a directory to the DOS view; below it lie its
// signals, time folders and strips, made when they are read and never
// written anywhere. Everything else goes to the host's files unchanged.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/records/record_strip.h"
#include "host/common/forwarding_files.h"

class RecordFolders : public ForwardingFiles {
 public:
  // program names the program in the line a strip that cannot be made
  // writes on standard error.
  RecordFolders(HostFileSystem& real, std::string program);
  ~RecordFolders() override;

  void EachEntry(const std::string& dir, const std::function<void(HostEntry&&)>& take) override;
  std::optional<HostEntry> Stat(const std::string& path) override;
  int Open(const std::string& path, bool write, int& handle) override;
  int Read(int handle, std::span<std::uint8_t> into, std::size_t& got) override;
  int Close(int handle) override;
  std::string RealPath(const std::string& path) override;
  // Whether path is a record file shown as a folder, or lies inside one.
  bool Virtual(const std::string& path);
  bool Shows(const std::string& path) override { return Virtual(path); }
  bool Gave(int handle) override { return strips_.count(handle) != 0; }

  // Hears of each cardiogram the program loads: the record strip it read,
  // or nullptr for a cardiogram file of the host's own. The same strip read
  // again (the PDF report reads its header back) is not told again.
  std::function<void(std::shared_ptr<const RecordStrip>)> onStrip;

  struct Opened;
  struct Strip;

 private:
  struct Place;
  std::optional<Place> Locate(const std::string& path);
  std::shared_ptr<const Opened> Record(const std::string& path, const HostEntry& entry);
  std::shared_ptr<const RecordStrip> Described(const Strip& strip);

  std::string program_;
  std::vector<std::shared_ptr<const Opened>> recent_;  // newest last
  std::map<int, std::unique_ptr<Strip>> strips_;
  std::string told_;  // the strip onStrip heard of last; empty after a file of the host's
  int nextHandle_;
};

// Whether a host name is one a record reader claims by its extension.
bool IsRecordName(std::string_view name);
// Whether the host file at path, named name, is shown as a record: its name
// is a record's and its reader claims its first bytes.
bool IsRecordFile(const std::string& path, std::string_view name);
