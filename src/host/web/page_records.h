// The page's files with records shown as folders, as the desktop's record
// folders show them, but made by the records program (records.js) that the
// page loads once a record is added: until then, and for every path that
// is neither a record nor in one, the page's own files answer.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "host/common/forwarding_files.h"
#include "host/readout/readout.h"

class PageRecords : public ForwardingFiles {
 public:
  explicit PageRecords(HostFileSystem& real) : ForwardingFiles(real) {}

  bool Shows(const std::string& path) override;
  bool Gave(int handle) override { return strips_.count(handle) != 0; }
  // The page's files are in its memory, where a look at a name costs a walk
  // of its path in the page's script: a name's 128 case variants cost the
  // program's start milliseconds that one listing does not.
  bool ListsCheaply() override { return true; }

  // A path the records program claims is its business, and so is a handle
  // it gave; everything else is the page's own files'.
  void EachEntry(const std::string& dir, const std::function<void(HostEntry&&)>& take) override;
  std::optional<HostEntry> Stat(const std::string& path) override;
  std::string RealPath(const std::string& path) override;
  int Open(const std::string& path, bool write, int& handle) override;
  int Read(int handle, std::span<std::uint8_t> into, std::size_t& got) override;
  int Close(int handle) override;

  // The cardiogram the program loaded last, once, if it loaded one since
  // the last call: where a record's strip lies and the record's beats
  // about it, or none for a cardiogram file of the page's own. A record's
  // strip read again is not told again, unless a file came between.
  std::optional<std::optional<StripInRecord>> TakeLoaded() { return std::exchange(loaded_, std::nullopt); }
  // Whether the cardiogram the program loaded last is a record's strip: the
  // one the records program gave last.
  bool LastWasRecord() const { return told_ != 0; }

 private:
  std::set<int> strips_;  // handles the records program gave
  std::set<int> unread_;  // of those, the ones not read from yet
  int told_ = 0;          // the records program's strip told last; 0: none
  std::optional<std::optional<StripInRecord>> loaded_;
};
