#include "host/printing/report_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "host/printing/pdf_report_writer.h"
#include "measure/report_file.h"

namespace {
bool Leftover(std::string_view name) {
  return IsTemporaryName(kReportTemporaryStem, name) || IsTemporaryName(kPdfTemporaryStem, name);
}

// The leftovers in an open directory: regular files of those names only.
void RemoveLeftovers(int dir) {
  std::vector<std::string> names;
  const int copy = dup(dir);
  DIR* d = copy < 0 ? nullptr : fdopendir(copy);
  if (!d) {
    if (copy >= 0) close(copy);
    return;
  }
  while (dirent* e = readdir(d))
    if (Leftover(e->d_name)) names.emplace_back(e->d_name);
  closedir(d);
  for (const std::string& name : names) {
    struct stat st {};
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) unlinkat(dir, name.c_str(), 0);
  }
}

int Lock(int fd, int how) {
  int rc;
  do rc = flock(fd, how);
  while (rc != 0 && errno == EINTR);
  return rc;
}
}  // namespace

ReportLeftovers::ReportLeftovers(const std::string& dir) {
  if (dir.empty()) return;
  dir_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_ < 0) return;
  if (Lock(dir_, LOCK_EX | LOCK_NB) == 0) RemoveLeftovers(dir_);
  // Shared from here on, beside other live runs; waited for only while
  // another run that is alone removes its leftovers.
  if (Lock(dir_, LOCK_SH) != 0) {
    close(dir_);
    dir_ = -1;
  }
}

ReportLeftovers::~ReportLeftovers() {
  if (dir_ >= 0) close(dir_);
}
