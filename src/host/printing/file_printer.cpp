#include "host/printing/file_printer.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host/common/host_options.h"
#include "modules/program_directory.h"

namespace {
// Bytes are held and written in blocks: one write per byte would cost more
// than the whole printout, and a real printer buffers as much.
constexpr std::size_t kBlock = 8192;

std::uint8_t FailureStatus(int error) {
  // A full disk or device is the printer's paper running out; anything else
  // takes it off line.
  return error == ENOSPC || error == EDQUOT ? printer_status::kPaperOut : printer_status::kOffline;
}

// The number N of a "STEM-N.png" name, or 0.
long PictureNumber(const std::string& name, const std::string& prefix) {
  constexpr std::string_view kExt = ".png";
  if (name.size() <= prefix.size() + kExt.size() || !name.starts_with(prefix) || !name.ends_with(kExt)) return 0;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - kExt.size());
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::strtol(digits.c_str(), nullptr, 10);
}
}  // namespace

// The block grows as bytes come: most runs print nothing.
FilePrinter::FilePrinter(std::string path, std::string pictureStem)
    : path_(std::move(path)), stem_(std::move(pictureStem)) {}

FilePrinter::~FilePrinter() {
  Flush();
  KeepPicture();
  if (fd_ >= 0) close(fd_);
}

std::uint8_t FilePrinter::PrintChar(std::uint8_t byte) {
  if (status_ != printer_status::kReady) return status_;
  if (fd_ < 0) {
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) return status_ = FailureStatus(errno);
  }
  held_.push_back(byte);
  if (!stem_.empty()) paper_.Feed(byte);
  if (held_.size() >= kBlock) Flush();
  return status_;
}

std::uint8_t FilePrinter::EndJob() {
  Flush();
  KeepPicture();
  return status_;
}

bool FilePrinter::Flush() {
  std::size_t done = 0;
  while (done < held_.size() && fd_ >= 0) {
    ssize_t n = write(fd_, held_.data() + done, held_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      status_ = FailureStatus(n < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  held_.clear();
  return status_ == printer_status::kReady;
}

void FilePrinter::KeepPicture() {
  if (stem_.empty() || !paper_.Printed()) return;
  const Picture page = paper_.Page();
  paper_.NewPage();
  if (page.width <= 0 || page.height <= 0) return;
  const std::string name = NextPictureName();
  if (name.empty() || !WritePng(name, page)) {
    std::fprintf(stderr, "velmor: the picture of a printout could not be kept beside %s\n", path_.c_str());
    if (!name.empty()) unlink(name.c_str());
    return;
  }
  lastPicture_ = name;
}

std::string FilePrinter::NextPictureName() {
  const std::filesystem::path stem(stem_);
  const std::string prefix = stem.filename().string() + "-";
  if (nextNumber_ == 0) {
    nextNumber_ = 1;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(stem.parent_path(), ec))
      nextNumber_ = std::max(nextNumber_, PictureNumber(e.path().filename().string(), prefix) + 1);
  }
  // The name is taken by creating it, so that two runs side by side never
  // write one picture over another.
  for (int tries = 0; tries < 1000; ++tries) {
    char number[16];
    std::snprintf(number, sizeof number, "%04ld", nextNumber_++);
    std::string name = stem_ + "-" + number + ".png";
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return name;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

std::unique_ptr<FilePrinter> MakeHostPrinter(const HostOptions& options) {
  if (!options.printer.empty()) return std::make_unique<FilePrinter>(options.printer);
  // Unknown, the spool file goes to the working directory.
  const std::filesystem::path home = options.home.empty() ? ProgramDirectory() : options.home;
  return std::make_unique<FilePrinter>((home / kSpoolFileName).string(), (home / kPictureStem).string());
}
