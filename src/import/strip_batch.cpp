#include "import/strip_batch.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "formats/cardiogram_writer.h"

namespace {
// The hidden directories of runs, live or killed, in an output directory.
constexpr std::string_view kRunPrefix = ".velmor-import-";
// A run's directory while it is being made, before it holds its lock: no
// sweep takes one for a killed run's, since no lock can tell it from one.
constexpr std::string_view kMakingPrefix = ".velmor-making-";
// A directory left under that name by a run killed before it could lock
// it is empty; it goes once it is this old, long past any live run's making.
constexpr time_t kMakingLeftAfter = 60;
const std::vector<std::string> kNoTwins;

// The names in an open directory that pass keep, "." and ".." never.
template <class Keep>
std::vector<std::string> EntriesOf(int dir, const Keep& keep) {
  std::vector<std::string> names;
  int copy = dup(dir);
  DIR* d = copy < 0 ? nullptr : fdopendir(copy);
  if (!d) {
    if (copy >= 0) close(copy);
    return names;
  }
  rewinddir(d);  // the copy shares the position of dir, which may have been read before
  while (dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 && keep(std::string_view(e->d_name)))
      names.emplace_back(e->d_name);
  closedir(d);
  return names;
}

// Removes the files of a run's directory and the directory itself. A run
// makes only files there; anything else is left, and so is the directory.
void RemoveRunDirectory(int parent, const char* name, int dir) {
  for (const auto& f : EntriesOf(dir, [](std::string_view) { return true; })) unlinkat(dir, f.c_str(), 0);
  unlinkat(parent, name, AT_REMOVEDIR);
}

// The directories that killed runs left: each whose lock no live run holds,
// and the empty ones left in the making long ago.
void SweepKilledRuns(int out) {
  const auto runs = EntriesOf(
      out, [](std::string_view name) { return name.starts_with(kRunPrefix) || name.starts_with(kMakingPrefix); });
  for (const auto& r : runs) {
    if (r.starts_with(kMakingPrefix)) {
      struct stat st {};
      if (fstatat(out, r.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
          time(nullptr) - st.st_mtime > kMakingLeftAfter)
        unlinkat(out, r.c_str(), AT_REMOVEDIR);  // only if empty
      continue;
    }
    int dir = openat(out, r.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) continue;
    if (flock(dir, LOCK_EX | LOCK_NB) == 0) RemoveRunDirectory(out, r.c_str(), dir);
    close(dir);
  }
}

int OpenDirectory(const std::string& path) { return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// A rename that never replaces what holds the new name (false with errno
// EEXIST then). Where the file system cannot promise that, the name is
// looked at first, which leaves only a moment's window.
bool RenameNoReplace(int fromDir, const char* from, int toDir, const char* to) {
  if (renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st {};
  if (fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return errno == ENOENT && renameat(fromDir, from, toDir, to) == 0;
}

// How a file made without a name is given one: by its descriptor, where the
// kernel lets the user that made it, else through /proc, which any user may.
enum class Naming { kNone, kByDescriptor, kThroughProc };

// Gives the open file fd, made without a name, the name in dir.
bool LinkUnnamed(Naming how, int fd, int dir, const std::string& name) {
  if (how == Naming::kByDescriptor) return linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, path.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// How strips made without a name in the directory dir can be named: not at
// all where the file system cannot make them or neither way can name them
// (tried once, on a file named and removed at once).
Naming UnnamedNaming(int dir) {
  int fd = openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return Naming::kNone;
  Naming how = Naming::kNone;
  for (Naming way : {Naming::kByDescriptor, Naming::kThroughProc})
    if (LinkUnnamed(way, fd, dir, ".unnamed")) {
      how = way;
      break;
    }
  close(fd);
  unlinkat(dir, ".unnamed", 0);
  return how;
}

// How many strips a run may hold open as files without a name: what the
// limit of open files leaves, raised as far as the system lets a user.
std::size_t UnnamedRoom() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return 0;
  if (files.rlim_cur < files.rlim_max) {
    rlimit raised = files;
    raised.rlim_cur = files.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
  }
  // Room kept for what else the run opens (the record, the modules).
  constexpr rlim_t kKept = 256, kMost = rlim_t{1} << 22;
  const rlim_t limit = files.rlim_cur == RLIM_INFINITY ? kMost : std::min(files.rlim_cur, kMost);
  return limit > kKept ? static_cast<std::size_t>(limit - kKept) : 0;
}

bool IsTwin(const std::vector<std::string>& twins, const std::string& name) {
  for (const auto& t : twins)
    if (t == name) return true;
  return false;
}
}  // namespace

InjectedFault ParseInjectedFault(const char* text) {
  InjectedFault f;
  if (!text) return f;
  char* end = nullptr;
  long long step = std::strtoll(text, &end, 10);
  if (step < 1 || *end != ':') return f;
  std::string_view kind(end + 1);
  f.kind = kind == "full" ? InjectedFault::kDiskFull
           : kind == "kill" ? InjectedFault::kKill
           : kind == "term" ? InjectedFault::kTerminate
                            : InjectedFault::kNone;
  f.step = step;
  return f;
}

StripBatch::StripBatch(std::string outDir, const DirectoryNames& taken, bool replace, InjectedFault fault,
                       const volatile std::sig_atomic_t& interrupted)
    : out_(std::move(outDir)), taken_(taken), replace_(replace), fault_(fault), interrupted_(interrupted) {}

StripBatch::~StripBatch() { Remove(); }

bool StripBatch::CheckTargets(StripNames& names, long long count, std::string& error) const {
  if (!replace_) return true;
  names.Restart();
  for (long long k = 0; k < count; ++k) {
    auto twins = taken_.find(names.Next());
    if (twins == taken_.end()) continue;
    for (const auto& t : twins->second) {
      struct stat st {};
      std::string path = out_ + "/" + t;
      if (lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) continue;
      error = path + (S_ISDIR(st.st_mode) ? " is a directory" : " is not a file") + "; a strip cannot replace it";
      return false;
    }
  }
  return true;
}

bool StripBatch::Begin(std::string& error) {
  int out = OpenDirectory(out_);
  if (out < 0) return Fault(errno, out_, error);
  SweepKilledRuns(out);
  close(out);
  // Made under a name no sweep removes, locked, and only then given the
  // name of a run's directory: a sweep never finds it unlocked.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string making = out_ + "/" + std::string(kMakingPrefix) + "XXXXXX";
    if (!mkdtemp(making.data())) return Fault(errno, out_, error);
    std::string dir = out_ + "/" + std::string(kRunPrefix) + making.substr(making.size() - 6);
    int fd = OpenDirectory(making);
    if (fd < 0) return Fault(errno, making, error);
    if (flock(fd, LOCK_EX) != 0) {
      const int err = errno;
      close(fd);
      rmdir(making.c_str());
      return Fault(err, making, error);
    }
    if (RenameNoReplace(AT_FDCWD, making.c_str(), AT_FDCWD, dir.c_str())) {
      dir_ = dir;
      lock_ = fd;
      naming_ = static_cast<int>(UnnamedNaming(lock_));
      room_ = naming_ == static_cast<int>(Naming::kNone) ? 0 : UnnamedRoom();
      // Signals go to the run's own thread, never to the writing one.
      sigset_t all, before;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, &before);
      writer_ = std::thread([this] { WriteStrips(); });
      pthread_sigmask(SIG_SETMASK, &before, nullptr);
      return true;
    }
    const int err = errno;
    close(fd);
    rmdir(making.c_str());
    if (err != EEXIST) return Fault(err, dir, error);  // else the name is another run's: try another
  }
  return Fault(EAGAIN, out_, error);
}

bool StripBatch::Step(const std::string& path, std::string& error) {
  ++steps_;
  if (fault_.kind != InjectedFault::kNone && steps_ == fault_.step) {
    if (fault_.kind == InjectedFault::kKill) std::raise(SIGKILL);
    if (fault_.kind == InjectedFault::kTerminate) std::raise(SIGTERM);
    if (fault_.kind == InjectedFault::kDiskFull) return Fault(ENOSPC, path, error);
  }
  if (!interrupted_) return true;
  writeFailed_ = false;
  error = "interrupted; nothing written";
  return false;
}

bool StripBatch::Fault(int err, const std::string& path, std::string& error) {
  writeFailed_ = true;
  error = path + ": " + std::strerror(err ? err : EIO);
  return false;
}

bool StripBatch::Add(const std::string& name, const std::string& bytes, std::string& error) {
  const std::string shown = out_ + "/" + name;
  if (!Step(shown, error)) return false;
  constexpr std::size_t kQueued = 64;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kQueued || writeError_ != 0; });
    if (writeError_ != 0) return Fault(writeError_, writeErrorPath_, error);
    queue_.push_back({name, bytes});
  }
  changed_.notify_all();
  return true;
}

void StripBatch::WriteStrips() {
  for (;;) {
    Pending p;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
      if (queue_.empty()) return;
      p = std::move(queue_.front());
      queue_.pop_front();
      if (writeError_ != 0) continue;  // the run fails: what is left is not written
    }
    changed_.notify_all();
    if (const int err = WriteStrip(p.name, p.bytes); err != 0) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        writeError_ = err;
        writeErrorPath_ = out_ + "/" + p.name;
      }
      changed_.notify_all();
    }
  }
}

void StripBatch::Drain(bool discard) {
  if (!writer_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    if (discard) queue_.clear();
  }
  changed_.notify_all();
  writer_.join();
  closing_ = false;
}

int StripBatch::WriteStrip(const std::string& name, const std::string& bytes) {
  // A file without a name costs the folder one entry made, where one made
  // hidden and renamed costs it three; a run past its room for open files
  // names the rest in its directory.
  if (room_ > 0) {
    int fd = openat(lock_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (!WriteAll(fd, bytes)) {
        const int err = errno;
        close(fd);
        return err ? err : EIO;
      }
      // The disk may start on it now (no wait): the one sync before the
      // names then finds less left to write. (Asked of the strips named in
      // the run's directory, it slowed the run: those are left to the sync.)
      sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      held_.push_back(fd);
      --room_;
      return 0;
    }
    if (errno != EMFILE && errno != ENFILE) return errno;
    room_ = 0;
  }
  if (const int err = WriteNewFileAt(lock_, name, bytes); err != 0) return err;
  held_.push_back(-1);
  return 0;
}

// Strip k takes its name in the folder. A file without a name takes it by a
// link where no old file is in the way (a name made meanwhile is then never
// replaced); otherwise it is named in the run's directory first and moved as
// the others are, its old files kept aside.
bool StripBatch::TakeName(long long k, const std::string& name, int out, bool& moved, std::string& error) {
  auto found = replace_ ? taken_.find(name) : taken_.end();
  const auto& twins = found == taken_.end() ? kNoTwins : found->second;
  const auto index = static_cast<std::size_t>(k);
  if (index < held_.size() && held_[index] >= 0) {
    const int fd = held_[index];
    const auto how = static_cast<Naming>(naming_);
    bool ok = twins.empty() && LinkUnnamed(how, fd, out, name);
    if (ok) moved = true;
    if (!ok && (twins.empty() && !(replace_ && errno == EEXIST))) return Fault(errno, out_ + "/" + name, error);
    if (!ok && !LinkUnnamed(how, fd, lock_, name)) return Fault(errno, out_ + "/" + name, error);
    close(fd);
    held_[index] = -1;
    if (moved) return true;
  }
  // Each old file of the name is kept aside first: linked where the file
  // system can, else moved (the name is then free for a moment).
  for (; backups_ < twins.size(); ++backups_) {
    const char* twin = twins[backups_].c_str();
    std::string backup = Backup(k, backups_);
    if (linkat(out, twin, lock_, backup.c_str(), 0) == 0) continue;
    if (errno == ENOENT) break;  // gone since it was listed: nothing to keep
    if (renameat(out, twin, lock_, backup.c_str()) != 0) return Fault(errno, out_ + "/" + twin, error);
  }
  const bool placed = replace_ ? renameat(lock_, name.c_str(), out, name.c_str()) == 0
                               // A name taken since the directory was read is never replaced.
                               : RenameNoReplace(lock_, name.c_str(), out, name.c_str());
  if (!placed) return Fault(errno, out_ + "/" + name, error);
  moved = true;
  // An old twin whose name differs in case goes only now that its
  // replacement stands, or the chooser would show the two as one.
  for (const auto& t : twins)
    if (t != name) unlinkat(out, t.c_str(), 0);
  return true;
}

std::string StripBatch::Backup(long long k, std::size_t twin) const {
  return "old-" + std::to_string(k) + "-" + std::to_string(twin);
}

bool StripBatch::Commit(StripNames& names, long long count, std::string& error) {
  Drain(false);
  if (writeError_ != 0) return Fault(writeError_, writeErrorPath_, error);
  int out = OpenDirectory(out_);
  if (out < 0) return Fault(errno, out_, error);
  // Every strip reaches the disk before any takes its name, in one sync of
  // the file system that holds them all (the hidden directory's, the
  // folder's too) rather than one a strip: a power cut leaves names on
  // whole files or the old names, never a name on an empty file.
  if (syncfs(lock_) != 0) {
    const int err = errno;
    close(out);
    return Fault(err, out_, error);
  }
  names.Restart();
  struct Undo {
    long long k = -1;
    std::size_t backups = 0;
    bool moved = false;
  } at;
  bool ok = true;
  for (long long k = 0; k < count && ok; ++k) {
    at = {k, 0, false};
    backups_ = 0;
    const std::string name = names.Next();
    if (!Step(out_ + "/" + name, error)) {
      ok = false;
      break;
    }
    ok = TakeName(k, name, out, at.moved, error);
    at.backups = backups_;
  }
  // The new names last once the folder is on the disk; if it cannot be
  // synced, the run is undone as for any other fault.
  if (ok && fsync(out) != 0 && errno != EINVAL) ok = Fault(errno, out_, error);
  if (!ok) {
    // Every name is a run's own, so each is undone on its own.
    names.Restart();
    for (long long k = 0; k <= at.k; ++k) {
      const std::string name = names.Next();
      auto found = replace_ ? taken_.find(name) : taken_.end();
      const auto& twins = found == taken_.end() ? kNoTwins : found->second;
      const bool partial = k == at.k;
      const std::size_t backups = partial ? at.backups : twins.size();
      if ((!partial || at.moved) && !IsTwin(twins, name)) unlinkat(out, name.c_str(), 0);
      for (std::size_t i = 0; i < backups; ++i) renameat(lock_, Backup(k, i).c_str(), out, twins[i].c_str());
    }
  }
  close(out);
  if (ok) Remove();
  return ok;
}

void StripBatch::Remove() {
  Drain(true);
  writeError_ = 0;
  for (int fd : held_)
    if (fd >= 0) close(fd);
  held_.clear();
  room_ = 0;
  if (lock_ < 0) return;
  int out = OpenDirectory(out_);
  const auto slash = dir_.rfind('/');
  if (out >= 0) RemoveRunDirectory(out, dir_.c_str() + slash + 1, lock_);
  if (out >= 0) close(out);
  close(lock_);
  lock_ = -1;
  dir_.clear();
}
