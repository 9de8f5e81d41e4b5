// --readout FILE: one JSON object a line each time the readout changes.
// Opened before the run; a write that cannot go through is said once on
// standard error and the run goes on without the file, never waiting on it.
#pragma once
#include <string>

struct Readout;

class ReadoutFile {
 public:
  ReadoutFile() = default;
  ReadoutFile(const ReadoutFile&) = delete;
  ReadoutFile& operator=(const ReadoutFile&) = delete;
  ~ReadoutFile();
  // False with a reason when the file cannot be made or written.
  bool Open(const std::string& path, std::string& error);
  void Write(const Readout& readout);

 private:
  int fd_ = -1;
  std::string path_;
};
