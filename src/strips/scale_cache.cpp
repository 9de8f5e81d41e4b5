#include "strips/scale_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "formats/record_registry.h"
#include "formats/wfdb_header.h"
#include "formats/wfdb_record.h"
#include "strips/strips.h"

namespace {
constexpr std::string_view kMagic = "velmor record scale 1";
// The most of a record's first file hashed as its header: more than any
// format's header, and little to read.
constexpr std::size_t kHeaderBytes = 64 * 1024;
// A multi-segment record of more files than this is weighed every time.
constexpr std::size_t kMostFiles = 4096;

bool IsRegular(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWith(std::string_view s, std::string_view tail) { return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail; }

// The files a record is read from: the record's own and, for a WFDB
// header, the signal files and segment headers it names, and theirs.
bool RecordFiles(const std::string& path, std::vector<std::string>& files) {
  files.push_back(path);
  if (!EndsWith(path, ".hea")) return true;
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::set<std::string> seen;
  auto add = [&](const std::string& f) {
    if (seen.insert(f).second) files.push_back(f);
    return files.size() <= kMostFiles;
  };
  auto signalFiles = [&](const WfdbHeader& h) {
    for (const WfdbSignalSpec& s : h.signals)
      if (s.file != "~" && !add(dir + s.file)) return false;
    return true;
  };
  WfdbHeader header;
  std::string error;
  if (!ReadWfdbHeader(path, header, error) || !signalFiles(header)) return false;
  for (const WfdbSegment& seg : header.segments) {
    if (seg.record == "~") continue;
    const std::string segPath = dir + seg.record + ".hea";
    WfdbHeader segHeader;
    if (!add(segPath) || !ReadWfdbHeader(segPath, segHeader, error) || !signalFiles(segHeader)) return false;
  }
  return true;
}

// Two 64-bit hashes of a text, for 128 bits in hexadecimal: FNV-1a, and
// the same walk with another start and a multiplier of its own.
struct Hash128 {
  std::uint64_t a = 0xcbf29ce484222325ULL, b = 0x84222325cbf29ce4ULL;
  void Add(std::string_view bytes) {
    for (unsigned char c : bytes) {
      a = (a ^ c) * 0x100000001b3ULL;
      b = (b ^ c) * 0x9E3779B97F4A7C15ULL;
      b ^= b >> 29;
    }
  }
  std::string Hex() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return buf;
  }
};

bool ReadSome(const std::string& path, std::size_t most, std::string& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  out.assign(most, '\0');
  std::size_t done = 0;
  while (done < most) {
    ssize_t n = read(fd, out.data() + done, most - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  out.resize(done);
  return true;
}

std::string BaseName(const std::string& path) {
  const auto slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // One line of the entry: no control character of the name breaks it.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return name;
}

std::string RecordPath(const std::string& path) {
  return !IsRegular(path) && IsRegular(path + ".hea") ? path + ".hea" : path;
}

bool MakeDirectory(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) {
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  return false;
}
}  // namespace

std::string ScaleCacheDirectory() {
  // A relative XDG_CACHE_HOME is ignored, as the XDG base directory rules
  // have it.
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/velmor";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/velmor";
  return {};
}

std::string RecordIdentity(const std::string& given, const EcgRecord& record) {
  const std::string path = RecordPath(given);
  std::vector<std::string> files;
  if (!RecordFiles(path, files)) return {};
  Hash128 h;
  for (const std::string& f : files) {
    struct stat st {};
    if (stat(f.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    char buf[160];
    std::snprintf(buf, sizeof buf, "%llu %llu %lld %lld.%09ld;", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                  static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
    h.Add(buf);
  }
  std::string header;
  if (!ReadSome(path, kHeaderBytes, header)) return {};
  h.Add(header);
  // The signals as read: a text column's rate is the caller's, not the file's.
  for (const EcgSignal& s : record.signals) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "|%.17g %lld ", s.rate, s.length);
    h.Add(buf);
    h.Add(s.unit);
  }
  return h.Hex();
}

std::optional<ScaleChoice> CachedScale(const std::string& dir, const std::string& identity) {
  if (dir.empty() || identity.empty()) return std::nullopt;
  std::string text;
  if (!ReadSome(dir + "/" + identity + ".scale", 4096, text)) return std::nullopt;
  std::istringstream in(text);
  std::string line, key;
  if (!std::getline(in, line) || line != kMagic) return std::nullopt;
  ScaleChoice c;
  bool sameIdentity = false, haveScale = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    fields >> key;
    if (key == "identity") {
      std::string value;
      fields >> value;
      sameIdentity = value == identity;
    } else if (key == "scale") {
      haveScale = static_cast<bool>(fields >> c.scale);
    } else if (key == "fit") {
      fields >> c.fitShare;
    } else if (key == "samples") {
      fields >> c.samples;
    }
  }
  const bool onLadder = std::find(kScaleLadder.begin(), kScaleLadder.end(), c.scale) != kScaleLadder.end();
  if (!sameIdentity || !haveScale || !onLadder || !(c.fitShare >= 0 && c.fitShare <= 1) || c.samples < 0)
    return std::nullopt;
  return c;
}

bool KeepScale(const std::string& dir, const std::string& identity, const std::string& fileName,
               const ScaleChoice& choice) {
  if (dir.empty() || identity.empty()) return false;
  // The cache directory and its parent (~/.cache) are made when missing.
  const auto slash = dir.rfind('/');
  if (slash != std::string::npos && slash > 0) MakeDirectory(dir.substr(0, slash));
  if (!MakeDirectory(dir)) return false;
  char figures[160];
  std::snprintf(figures, sizeof figures, "scale %d\nfit %.9f\nsamples %lld\n", choice.scale, choice.fitShare,
                choice.samples);
  const std::string text =
      std::string(kMagic) + "\nidentity " + identity + "\nfile " + BaseName(fileName) + "\n" + figures;
  // Written aside and moved into place, so a reader sees an entry whole.
  std::string temp = dir + "/." + identity + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), (dir + "/" + identity + ".scale").c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

bool RecordScale(const std::string& path, const EcgRecord& record, ScaleChoice& out, std::string& error,
                 const std::function<void(double)>& progress) {
  const std::string dir = ScaleCacheDirectory();
  const std::string identity = RecordIdentity(path, record);
  if (auto cached = CachedScale(dir, identity)) {
    out = *cached;
    return true;
  }
  const std::string opened = RecordPath(path);
  auto reopen = [&opened](EcgRecord& copy, std::string& err) { return OpenRecord(opened, copy, err); };
  if (!ChooseRecordScale(record, out, error, progress, reopen)) return error = path + ": " + error, false;
  KeepScale(dir, identity, opened, out);
  return true;
}
