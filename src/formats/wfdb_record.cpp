// A WFDB record on the host's files: the header, then each signal file read
// where it is needed, never whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "formats/fail.h"
#include "formats/record_bytes.h"
#include "formats/record_files.h"
#include "formats/wfdb_header.h"
#include "formats/wfdb_record.h"
#include "formats/wfdb_signal.h"

namespace {
constexpr long long kMaxHeaderBytes = 1 << 20;
// A file whose frames hold this many samples or more, of up to kHeldBytes,
// is read into memory at opening, and each signal is then read frame by
// frame, its own samples alone: read through the file, every signal of
// thousands would cost the whole file, and a listing the square of it. The
// record may be opened a few times at once (a worker each, weighing its
// scale), so what is held stays small. A larger file whose frames are wider
// than kStridedBytes is read frame by frame from the file: a read a frame
// costs less than the frame's bytes copied for each of its signals.
constexpr int kHeldWidth = 32;
constexpr long long kHeldBytes = 8LL << 20;
constexpr long long kStridedBytes = 4096;

struct Fd {
  int fd = -1;
  // The whole file, where its frames hold many signals (kHeldWidth).
  bool inMemory = false;
  std::string bytes;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string HeaderPath(const std::string& path) { return EndsWith(path, ".hea") ? path : path + ".hea"; }

bool IsRegular(const std::string& path, long long* size = nullptr) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size) *size = st.st_size;
  return true;
}

ByteSource MemoryBytes(const std::string& bytes) {
  return [&bytes](long long offset, std::span<std::uint8_t> into) -> long long {
    if (offset < 0) return -1;
    const auto at = static_cast<std::size_t>(std::min<long long>(offset, static_cast<long long>(bytes.size())));
    const std::size_t n = std::min(into.size(), bytes.size() - at);
    std::memcpy(into.data(), bytes.data() + at, n);
    return static_cast<long long>(n);
  };
}

ByteSource FileBytes(const Fd& f) {
  if (f.inMemory) return MemoryBytes(f.bytes);
  const int fd = f.fd;
  return [fd](long long offset, std::span<std::uint8_t> into) -> long long {
    std::size_t done = 0;
    while (done < into.size()) {
      ssize_t n = pread(fd, into.data() + done, into.size() - done, static_cast<off_t>(offset + static_cast<long long>(done)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
  };
}

// Holds the samples of every signal of one file, summed as WFDB does in 16
// bits, to the checksums the header gives. The writer summed the samples as
// it wrote them: a skew, which shifts a signal against the others when
// read, is not part of the sum. One pass over the file serves all its
// signals.
bool CheckSums(const std::string& headerPath, const WfdbHeader& header, const WfdbLayout& layout,
               std::size_t firstSignal, long long frames, const Fd& fd, std::string& error) {
  std::size_t end = firstSignal;
  bool any = false;
  while (end < header.signals.size() && header.signals[end].file == header.signals[firstSignal].file)
    any = header.signals[end++].checksum || any;
  if (!any) return true;
  std::vector<unsigned> sums(static_cast<std::size_t>(layout.frameSamples));
  if (!SumWfdbFrames(layout, FileBytes(fd), frames, sums, error))
    return Fail(error, headerPath + ": " + header.signals[firstSignal].file + ": " + error);
  std::size_t place = 0;
  for (std::size_t i = firstSignal; i < end; ++i) {
    const WfdbSignalSpec& s = header.signals[i];
    unsigned sum = 0;
    for (int k = 0; k < s.samplesPerFrame; ++k) sum += sums[place++];
    const auto held = static_cast<std::int16_t>(sum & 0xFFFF);
    if (!s.checksum || held == static_cast<std::int16_t>(*s.checksum & 0xFFFF)) continue;
    const std::string label = s.description.empty() ? s.file : s.description;
    return Fail(error, headerPath + ": signal " + std::to_string(i + 1) + " (" + label + "): checksum " +
                           std::to_string(static_cast<std::int16_t>(*s.checksum & 0xFFFF)) +
                           " in the header, but its samples sum to " + std::to_string(held) +
                           ": the signal file is damaged or not this record's");
  }
  return true;
}

bool ReadSmallFile(const std::string& path, std::string& out, std::string& error, long long limit = kMaxHeaderBytes,
                   const char* what = "a WFDB header") {
  long long size = 0;
  if (std::string kind = NotAFileKind(path); !kind.empty()) return Fail(error, path + ": " + kind + ", not " + what);
  if (!IsRegular(path, &size)) return Fail(error, path + ": no such file");
  if (size > limit) return Fail(error, path + ": too large for " + std::string(what));
  Fd f(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (f.fd < 0) return Fail(error, path + ": " + std::strerror(errno));
  out.assign(static_cast<std::size_t>(size), '\0');
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = read(f.fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(error, path + ": " + std::strerror(errno));
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
  return true;
}

// The record's reference beat labels lie beside its header, as "<record>.atr".
std::function<bool(std::vector<BeatLabel>&, std::string&)> BeatReader(const std::string& headerPath, double rate) {
  std::string path = headerPath.substr(0, headerPath.size() - 4) + ".atr";
  if (!IsRegular(path)) return {};
  return [path, rate](std::vector<BeatLabel>& beats, std::string& error) {
    std::string bytes;
    if (!ReadSmallFile(path, bytes, error, static_cast<long long>(kMaxAnnotationBytes), "an annotation file"))
      return false;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (!ReadMitAnnotations({data, bytes.size()}, rate, beats, error)) return Fail(error, path + ": " + error);
    return true;
  };
}
}  // namespace

bool LooksLikeWfdb(const std::string& path) { return IsRegular(HeaderPath(path)); }

bool ReadWfdbHeader(const std::string& headerPath, WfdbHeader& header, std::string& error) {
  std::string text;
  if (!ReadSmallFile(headerPath, text, error)) return false;
  if (!ParseWfdbHeader(text, header, error)) return Fail(error, headerPath + ": " + error);
  return true;
}

bool OpenWfdbRecord(const std::string& path, EcgRecord& record, std::string& error) {
  const std::string headerPath = HeaderPath(path);
  WfdbHeader header;
  if (!ReadWfdbHeader(headerPath, header, error)) return false;
  const bool ok = header.segments.empty() ? OpenWfdbSingle(headerPath, header, record, error)
                                          : OpenWfdbSegments(headerPath, header, record, error);
  if (ok) record.beats = BeatReader(headerPath, header.frequency);
  return ok;
}

bool OpenWfdbSingle(const std::string& headerPath, const WfdbHeader& parsed, EcgRecord& record, std::string& error) {
  auto header = std::make_shared<const WfdbHeader>(parsed);
  if (header->signals.empty()) return Fail(error, headerPath + ": the record has no signals");
  for (std::size_t i = 0; i < header->signals.size(); ++i)
    if (header->signals[i].file == "~")
      return Fail(error, headerPath + ": signal " + std::to_string(i + 1) +
                             " has no signal file (\"~\"): a layout header, read through its multi-segment record");
  const auto slash = headerPath.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : headerPath.substr(0, slash + 1);

  // One open file for each signal file; every signal of the record must be
  // whole, as a truncated file says the record is damaged.
  std::map<std::string, std::shared_ptr<Fd>> files;
  // Laid out once: a record may have thousands of signals.
  std::vector<WfdbLayout> laid = LayoutsOf(*header);
  long long frames = header->frames;
  std::vector<std::shared_ptr<Fd>> fdOf;
  for (std::size_t i = 0; i < header->signals.size(); ++i) {
    const WfdbSignalSpec& s = header->signals[i];
    std::string file = dir + s.file;
    auto& fd = files[s.file];
    long long size = 0;
    if (!fd) {
      if (std::string kind = NotAFileKind(file); !kind.empty())
        return Fail(error, file + ": " + kind + ", not a signal file");
      if (!IsRegular(file, &size)) return Fail(error, file + ": no such signal file");
      fd = std::make_shared<Fd>(open(file.c_str(), O_RDONLY | O_CLOEXEC));
      if (fd->fd < 0) return Fail(error, file + ": " + std::strerror(errno));
      if (laid[i].frameSamples >= kHeldWidth && size <= kHeldBytes) {
        std::string ignored;
        fd->inMemory = ReadWholeFile(file, kHeldBytes, fd->bytes, ignored);
      }
      long long held = FramesInFile(laid[i], size);
      if (header->frames > 0 && held < header->frames)
        return Fail(error, file + ": truncated: the header says " + std::to_string(header->frames) +
                       " samples a signal, the file holds " + std::to_string(held));
      if (header->frames == 0 && (frames == 0 || held < frames)) frames = held;
    }
    laid[i].strided = fd->inMemory || FrameBytes(laid[i]) > kStridedBytes;
    fdOf.push_back(fd);
  }
  auto layouts = std::make_shared<const std::vector<WfdbLayout>>(std::move(laid));
  if (frames <= 0) return Fail(error, headerPath + ": the record holds no samples");

  record = EcgRecord{};
  record.name = header->record;
  for (const WfdbSignalSpec& s : header->signals) {
    EcgSignal sig;
    sig.label = s.description.empty() ? s.file : s.description;
    sig.rate = header->frequency * s.samplesPerFrame;
    sig.length = std::max(0LL, frames - s.skew) * s.samplesPerFrame;
    sig.unit = s.units;
    record.signals.push_back(sig);
  }
  record.facts.start = header->start;
  record.facts.startHasDate = header->startHasDate;
  record.facts.recordNumber = header->record;
  WfdbCommentFacts(header->comments, record.facts.age, record.facts.sex);

  record.read = [header, layouts, fdOf, lengths = record.signals](int signal, long long first, std::span<double> out,
                                                         std::string& err) {
    const WfdbSignalSpec& s = header->signals[static_cast<std::size_t>(signal)];
    if (first < 0 || first + static_cast<long long>(out.size()) > lengths[static_cast<std::size_t>(signal)].length)
      return err = "samples past the end of the record", false;
    const ByteSource source = FileBytes(*fdOf[static_cast<std::size_t>(signal)]);
    std::vector<int> adc(out.size());
    if (!ReadWfdbSamples((*layouts)[static_cast<std::size_t>(signal)], source, first, adc, err)) return false;
    const double perUnit = MillivoltsPer(s.units) / s.gain;
    const int invalid = InvalidSample(s.format);
    // A sample marked as no reading keeps the level before it.
    int last = s.baseline;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (adc[i] != invalid) last = adc[i];
      out[i] = (last - s.baseline) * perUnit;
    }
    return true;
  };
  record.verify = [header, layouts, fdOf, headerPath, frames](std::string& err) {
    for (std::size_t i = 0; i < header->signals.size(); ++i)
      if ((i == 0 || header->signals[i].file != header->signals[i - 1].file) &&
          !CheckSums(headerPath, *header, (*layouts)[i], i, frames, *fdOf[i], err))
        return false;
    return true;
  };
  return true;
}
