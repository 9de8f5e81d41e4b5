// The printer port's sink on the host: a file or a device the bytes are
// appended to. The default one is a spool file in the program's own
// directory that also keeps a picture of every printout beside it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/printing/escp_paper.h"
#include "platform/host_printer.h"

struct HostOptions;

class FilePrinter : public HostPrinter {
 public:
  // path is opened at the first byte, for appending. With a pictureStem,
  // each print job is also kept as STEM-NNNN.png, numbered on from the
  // highest such file already there, never over one.
  explicit FilePrinter(std::string path, std::string pictureStem = {});
  // Sends on what is held, and keeps the picture of a job left unfinished.
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  std::uint8_t PrintChar(std::uint8_t byte) override;
  std::uint8_t Status() override { return status_; }
  std::uint8_t EndJob() override;
  // Where the last job's picture went, or the empty text.
  const std::string& LastPicture() const { return lastPicture_; }
  const std::string& Path() const { return path_; }

 private:
  bool Flush();
  void KeepPicture();
  std::string NextPictureName();

  std::string path_, stem_;
  int fd_ = -1;
  std::vector<std::uint8_t> held_;
  // A printer that went off line stays so: no byte after is written.
  std::uint8_t status_ = printer_status::kReady;
  EscpPaper paper_;
  long nextNumber_ = 0;  // 0: not yet looked for
  std::string lastPicture_;
};

// The spool file's and the pictures' names in the program's own directory.
inline constexpr const char* kSpoolFileName = "printer.prn";
inline constexpr const char* kPictureStem = "printer";

// The printer the options ask for: the file or device of --printer, or by
// default the spool file in the program's own directory (the --home
// directory, or the executable's) with its pictures.
std::unique_ptr<FilePrinter> MakeHostPrinter(const HostOptions& options);
