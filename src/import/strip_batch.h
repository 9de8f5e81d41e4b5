// A run's strips written whole or not at all. Each strip is written as a
// file without a name (O_TMPFILE) while the run may hold that many open, else
// into a hidden directory of the run's own inside the output directory
// (hidden names never show in the workstation's chooser); only when every
// strip is complete do they take their names, a link or a rename each, so a
// reader sees a strip whole or not at all. A file without a name is gone
// with the run that made it, whatever ends it. The files are written by a
// thread of the batch's own while the run makes the next strips; a failure
// there is told by the next Add or by Commit. Any failure before the last move, a signal
// included, takes the moved ones back and leaves every old file as it was.
// A run killed outright leaves its directory behind; the next run into the
// same output directory removes it once no run holds its lock.
#pragma once
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "import/strip_names.h"

// A fault the tests inject at the n-th step of a batch (each strip written,
// each moved into place), to show what a failure there leaves: the disk
// full, the run killed outright (SIGKILL), or a signal it can catch.
struct InjectedFault {
  enum Kind { kNone, kDiskFull, kKill, kTerminate };
  Kind kind = kNone;
  long long step = 0;
};
// Read from the text "N:full", "N:kill" or "N:term"; none for anything else.
InjectedFault ParseInjectedFault(const char* text);

class StripBatch {
 public:
  // interrupted is raised by the program's signal handlers.
  StripBatch(std::string outDir, const DirectoryNames& taken, bool replace, InjectedFault fault,
             const volatile std::sig_atomic_t& interrupted);
  ~StripBatch();
  StripBatch(const StripBatch&) = delete;
  StripBatch& operator=(const StripBatch&) = delete;

  // Before anything is written: the names a replacing run would take must
  // not be held by a directory or anything else that is not a file.
  bool CheckTargets(StripNames& names, long long count, std::string& error) const;
  // Removes the directories that killed runs left, then makes this run's.
  bool Begin(std::string& error);
  // Writes one strip's bytes under its name.
  bool Add(const std::string& name, const std::string& bytes, std::string& error);
  // Moves every strip added, named again by names from their start, into
  // place (replacing the old files of those names, and their other-case
  // twins, when replacing). On a failure every move is undone.
  bool Commit(StripNames& names, long long count, std::string& error);
  // Removes this run's directory and all in it; what was moved stays.
  void Abandon() { Remove(); }
  // Whether the last failure was the run's own writing (not a signal).
  bool WriteFailed() const { return writeFailed_; }

 private:
  bool Step(const std::string& path, std::string& error);
  bool Fault(int err, const std::string& path, std::string& error);
  void Remove();
  std::string Backup(long long k, std::size_t twin) const;
  bool TakeName(long long k, const std::string& name, int out, bool& moved, std::string& error);
  // The writing thread: its loop, one strip's file, and its end, once every
  // strip handed to it is written (or, discarding, the ones it holds yet
  // are dropped).
  void WriteStrips();
  int WriteStrip(const std::string& name, const std::string& bytes);
  void Drain(bool discard);

  std::string out_, dir_;
  const DirectoryNames& taken_;
  bool replace_;
  InjectedFault fault_;
  const volatile std::sig_atomic_t& interrupted_;
  int lock_ = -1;
  // Strip k's file without a name, held open, at held_[k]; -1 where the
  // strip lies under its name in the run's directory or has taken its name.
  std::vector<int> held_;
  std::size_t room_ = 0;  // how many such files the run may yet hold open
  int naming_ = 0;        // how they take their names (strip_batch.cpp)
  std::size_t backups_ = 0;  // old files kept aside for the strip taking its name
  // Strips handed to the writing thread, a few at a time; held_ and room_
  // are its own while it runs. The first failure stops it and is kept.
  struct Pending {
    std::string name, bytes;
  };
  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Pending> queue_;
  bool closing_ = false;
  int writeError_ = 0;
  std::string writeErrorPath_;
  long long steps_ = 0;
  bool writeFailed_ = false;
};
