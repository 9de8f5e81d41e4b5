// What the emulated DOS needs of the host's files: list a directory, look at
// one entry, read, create, write, rename and remove files. The host implements it; the DOS layer sees host
// names and host paths only through here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dos_errors.h"

enum class HostKind : std::uint8_t { Directory, Regular, Other };

struct HostEntry {
  std::string name;  // as the host spells it, any bytes but "/" and 0
  HostKind kind = HostKind::Other;
  bool ownerWrite = false;  // the owner's write permission bit
  std::uint64_t stamp = 0;  // changes when the entry changes (a directory: its names)
  // A file shown as a folder (a record): its DOS name must fit a chooser cell
  // with its brackets, at most 11 characters.
  bool fileFolder = false;
};

// Results that can fail carry a DOS error number (platform/dos_errors.h): 0
// for success, kDosFileNotFound, kDosPathNotFound, kDosTooManyOpenFiles,
// kDosAccessDenied, kDosInvalidHandle, kDosWriteFault, kDosReadFault,
// kDosFileExists.
class HostFileSystem {
 public:
  virtual ~HostFileSystem() = default;
  // Hands over the entries of a directory one by one, by name and kind, "."
  // and ".." left out, symbolic links followed; ownerWrite and stamp may be
  // left unset (Stat gives them), so that a large directory costs no look at
  // every entry and is never held whole. An unreadable directory has none.
  virtual void EachEntry(const std::string& dir, const std::function<void(HostEntry&&)>& take) = 0;
  std::vector<HostEntry> ListDir(const std::string& dir) {
    std::vector<HostEntry> out;
    EachEntry(dir, [&out](HostEntry&& e) { out.push_back(std::move(e)); });
    return out;
  }
  // The entry a path names (name is the path's last part), or nothing.
  virtual std::optional<HostEntry> Stat(const std::string& path) = 0;
  // Opens a regular file. With write, an owner write bit that is off refuses
  // it with error 5, whoever the host user is, as DOS does for a read-only
  // file. On success handle holds the host's handle.
  virtual int Open(const std::string& path, bool write, int& handle) = 0;
  // Reads up to into.size() bytes; got is how many came (fewer at the end).
  virtual int Read(int handle, std::span<std::uint8_t> into, std::size_t& got) = 0;
  // Creates a regular file for writing, or empties an existing one. A
  // read-only file or a directory refuses with 5; with exclusive, a file
  // that exists refuses with 80.
  virtual int Create(const std::string& path, bool exclusive, int& handle) = 0;
  // Writes the bytes; put is how many went. A full disk is not an error
  // here: it shows as fewer bytes put, as DOS reports it.
  virtual int Write(int handle, std::span<const std::uint8_t> from, std::size_t& put) = 0;
  // A failing close (the host could not write what it held) is an error.
  virtual int Close(int handle) = 0;
  // Moves a file to a new name in one step, replacing a file of that name.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  // The absolute path with links resolved, or the empty text.
  virtual std::string RealPath(const std::string& path) = 0;
  // Where the running program's file lies, and the host's working directory.
  virtual std::string ExecutablePath() = 0;
  virtual std::string WorkingDir() = 0;
  // Whether listing a directory costs no more than looking up a few of its
  // names (files held in memory, where each look costs as much as a
  // listing's step): the DOS layer then settles a name's many case variants
  // by one listing rather than a look at each.
  virtual bool ListsCheaply() { return false; }
};
