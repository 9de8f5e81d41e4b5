#include "host/common/posix_files.h"

#include "host/common/host_options.h"
#include "cli/quote.h"
#include "platform/pc.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
HostEntry FromStat(std::string name, const struct stat& st) {
  HostEntry e;
  e.name = std::move(name);
  e.kind = S_ISDIR(st.st_mode) ? HostKind::Directory : S_ISREG(st.st_mode) ? HostKind::Regular : HostKind::Other;
  e.ownerWrite = (st.st_mode & S_IWUSR) != 0;
  auto ns = [](const timespec& t) { return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec); };
  e.stamp = ns(st.st_mtim) * 31 + ns(st.st_ctim) + static_cast<std::uint64_t>(st.st_ino);
  return e;
}

int DosError(int err) {
  switch (err) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EBADF: return kDosInvalidHandle;
    case EIO: return kDosReadFault;
    default: return kDosAccessDenied;
  }
}

// What a failed write or close means to DOS: a full disk or a device fault.
int WriteError(int err) { return err == ENOSPC || err == EDQUOT || err == EIO ? 29 : DosError(err); }
}  // namespace

void PosixFiles::EachEntry(const std::string& dir, const std::function<void(HostEntry&&)>& take) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return;
  }
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    // The entry's own type tells directories and files apart; only links
    // (followed: a link to a directory is a directory to DOS, a dangling one
    // is not listed) and file systems that give no type are asked further.
    HostEntry entry;
    entry.name = e->d_name;
    if (e->d_type == DT_DIR || e->d_type == DT_REG) {
      entry.kind = e->d_type == DT_DIR ? HostKind::Directory : HostKind::Regular;
    } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st;
      if (fstatat(fd, e->d_name, &st, 0) != 0) continue;
      entry = FromStat(std::move(entry.name), st);
    }
    take(std::move(entry));
  }
  closedir(d);
}

std::optional<HostEntry> PosixFiles::Stat(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  auto slash = path.find_last_of('/');
  return FromStat(slash == std::string::npos ? path : path.substr(slash + 1), st);
}

int PosixFiles::Open(const std::string& path, bool write, int& handle) {
  // Non-blocking, so that a FIFO or a device that slipped in never hangs the
  // open; the check after it refuses everything that is not a regular file.
  int fd = open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return DosError(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kDosAccessDenied;
  }
  // The superuser may write anywhere; DOS may not write a read-only file.
  if (write && (st.st_mode & S_IWUSR) == 0) {
    close(fd);
    return kDosAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  handle = fd;
  return 0;
}

int PosixFiles::Read(int handle, std::span<std::uint8_t> into, std::size_t& got) {
  got = 0;
  while (got < into.size()) {
    ssize_t n = read(handle, into.data() + got, into.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosError(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

int PosixFiles::Create(const std::string& path, bool exclusive, int& handle) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (exclusive) return kDosFileExists;
    // Read-only means read-only to DOS, even for the superuser.
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return kDosAccessDenied;
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (exclusive ? O_EXCL : O_TRUNC);
  int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) return errno == EEXIST ? kDosFileExists : DosError(errno);
  handle = fd;
  return 0;
}

int PosixFiles::Write(int handle, std::span<const std::uint8_t> from, std::size_t& put) {
  put = 0;
  while (put < from.size()) {
    ssize_t n = write(handle, from.data() + put, from.size() - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      // DOS tells a full disk by the count alone.
      if (errno == ENOSPC || errno == EDQUOT) return 0;
      return WriteError(errno);
    }
    put += static_cast<std::size_t>(n);
  }
  return 0;
}

int PosixFiles::Close(int handle) {
  // A file that was written reaches the disk before it is closed, so that a
  // file moved over another one afterwards is whole even after a power cut.
  int mode = fcntl(handle, F_GETFL);
  if (mode >= 0 && (mode & O_ACCMODE) != O_RDONLY && fsync(handle) != 0 && errno != EINVAL) {
    int err = errno;
    close(handle);
    return WriteError(err);
  }
  return close(handle) == 0 ? 0 : WriteError(errno);
}

int SyncDirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  close(fd);
  return err;
}

int PosixFiles::Rename(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return DosError(errno);
  // The file came whole to the disk when it was closed; its new name does
  // once its directory does. Until then a power cut could leave the old.
  const int err = SyncDirectoryOf(to);
  return err == 0 ? 0 : WriteError(err);
}

int PosixFiles::Remove(const std::string& path) { return unlink(path.c_str()) == 0 ? 0 : DosError(errno); }

std::string PosixFiles::RealPath(const std::string& path) {
  char* p = realpath(path.c_str(), nullptr);
  if (!p) return {};
  std::string out = p;
  std::free(p);
  return out;
}

std::string PosixFiles::ExecutablePath() { return RealPath("/proc/self/exe"); }

std::string PosixFiles::WorkingDir() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

std::string MountHostDrives(Pc& pc, const HostOptions& options) {
  DosSetup setup;
  for (const auto& d : options.drives) setup.drives.push_back({d.letter, d.dir});
  setup.home = options.home;
  setup.cwd = options.cwd;
  std::string fault = MountDrives(pc, setup);
  if (fault == kHomeUnreachable) return "--home " + Quoted(options.home) + ": " + fault;
  if (fault == kCwdUnreachable) return "--cwd " + Quoted(options.cwd) + ": " + fault;
  return fault;
}
