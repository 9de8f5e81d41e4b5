/*
 * Turns a header and 297 samples into the fixed bytes of a cardiogram file and puts them on disk,
 * removing what it made when a write fails. The bytes are built in memory first, so a sample out
 * of range throws before any file is touched. A new file is created exclusively under its own
 * name, while a replacement goes through a temporary file and a rename. Both ways share one write
 * loop and save errno before cleanup can change it.
 */
#include "formats/cardiogram_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {
constexpr std::size_t kHeaderRecord = 31;
constexpr std::size_t kSampleRecord = 4;

// The length byte counts only the text kept and zeros fill the rest, so a record has its full size
// whatever the text: "72" in 4 bytes is 2, '7', '2', 0. Text beyond size - 1 bytes is cut.
void AppendRecord(std::string& out, std::string_view text, std::size_t size) {
  std::size_t n = std::min(text.size(), size - 1);
  out += static_cast<char>(n);
  out.append(text.substr(0, n));
  out.append(size - 1 - n, '\0');
}

std::string DirOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

HeaderField MakeHeaderField(std::string_view text) {
  HeaderField f;
  f.length = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), f.chars.size()));
  std::memcpy(f.chars.data(), text.data(), f.length);
  return f;
}

PatientHeader MakePatientHeader(std::string_view date, std::string_view time, std::string_view name,
                                std::string_view sex, std::string_view age, std::string_view recordNumber,
                                std::string_view doctor) {
  return {MakeHeaderField(date), MakeHeaderField(time),         MakeHeaderField(name),  MakeHeaderField(sex),
          MakeHeaderField(age),  MakeHeaderField(recordNumber), MakeHeaderField(doctor)};
}

bool FitsSampleRecord(int value) { return value >= -99 && value <= 999; }

std::string CardiogramBytes(const PatientHeader& h, const SampleTrace& trace) {
  std::string out;
  out.reserve(kHeaderRecord * 7 + kSampleRecord * 297);
  for (const HeaderField* f : {&h.Date, &h.Time, &h.Name, &h.Sex, &h.Age, &h.RecordNumber, &h.Doctor})
    AppendRecord(out, f->Text(), kHeaderRecord);
  // Samples are counted from 1, so s[0] is not written; 7 * 31 + 297 * 4 gives the 1405 bytes.
  for (int i = 1; i <= 297; ++i) {
    if (!FitsSampleRecord(trace.s[i]))
      throw std::invalid_argument("sample " + std::to_string(i) + " (" + std::to_string(trace.s[i]) +
                                  ") needs more than three characters");
    AppendRecord(out, std::to_string(trace.s[i]), kSampleRecord);
  }
  return out;
}

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int WriteNewFileAt(int dir, const std::string& name, std::string_view bytes) {
  // O_EXCL refuses a name that exists, even one made a moment ago.
  int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  bool ok = WriteAll(fd, bytes);
  int err = errno;
  // close can report a write error late, so its failure counts too, but an earlier error keeps its
  // own number.
  if (close(fd) != 0 && ok) ok = false, err = errno;
  if (ok) return 0;
  unlinkat(dir, name.c_str(), 0);
  // 0 means success to the caller, so a failure that left errno at 0 becomes EIO.
  return err ? err : EIO;
}

bool WriteCardiogram(const std::string& path, const PatientHeader& header, const SampleTrace& trace,
                     bool replace, std::string& error) {
  std::string bytes = CardiogramBytes(header, trace);
  auto fail = [&](int err) {
    error = path + ": " + std::strerror(err ? err : EIO);
    return false;
  };
  if (!replace) {
    int err = WriteNewFileAt(AT_FDCWD, path, bytes);
    return err == 0 || fail(err);
  }
  // A replacement is made whole under a temporary name beside its place and
  // renamed over the old file, so a reader never sees half of one.
  std::string tmp = DirOf(path) + "/.velmor-car-XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) return fail(errno);
  // The mask can be read only by setting it, so it is put back at once. mkstemp makes the file
  // 0600; fchmod gives it an ordinary new file's mode, 0644 under a mask of 022.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  bool ok = WriteAll(fd, bytes);
  int err = errno;
  if (close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false, err = errno;
  if (!ok) unlink(tmp.c_str());
  return ok || fail(err);
}
