#include "host/headless/readout_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "cli/quote.h"
#include "host/readout/readout.h"

ReadoutFile::~ReadoutFile() {
  if (fd_ >= 0) close(fd_);
}

bool ReadoutFile::Open(const std::string& path, std::string& error) {
  // Not blocking: a pipe nobody reads must not stop the program.
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    error = "--readout " + Quoted(path) + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  return true;
}

void ReadoutFile::Write(const Readout& readout) {
  if (fd_ < 0) return;
  const std::string line = ReadoutJson(readout) + "\n";
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = write(fd_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::cerr << "velmor-headless: --readout " << Quoted(path_) << ": "
                << (n < 0 ? std::strerror(errno) : "nothing written") << "; the readout is no longer written\n";
      close(fd_);
      fd_ = -1;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}
