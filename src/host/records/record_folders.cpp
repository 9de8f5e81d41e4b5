#include "host/records/record_folders.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "cli/quote.h"
#include "formats/cardiogram_writer.h"
#include "formats/record_registry.h"
#include "host/records/record_tree.h"
#include "strips/header_texts.h"
#include "strips/scale_cache.h"
#include "strips/strips.h"

// A record as opened once: its signals and how they are read, and its tree.
struct RecordFolders::Opened {
  std::string path;
  std::uint64_t stamp = 0;
  bool ok = false;
  std::string error;
  EcgRecord record;
  RecordTree tree;
  // Read with the first strip made, so that a listing costs nothing.
  mutable std::shared_ptr<const std::vector<BeatLabel>> beats;
  int scale = 0;  // the record's, for every strip of every signal
};

// An open strip: made at its first read, so that the chooser's trial open
// costs nothing.
struct RecordFolders::Strip {
  std::shared_ptr<const Opened> record;
  TreeNode node;
  bool made = false;
  std::string bytes;
  std::size_t at = 0;
};

// A path that leads into a record: the record file's path and what follows.
struct RecordFolders::Place {
  std::string recordPath;
  HostEntry record;
  std::vector<std::string> rest;
};

namespace {
// Handles of strips lie far above any the host gives out.
constexpr int kFirstStripHandle = 1 << 28;
// Records kept open: enough for a walk between a few records and back.
constexpr std::size_t kRecentRecords = 4;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), s.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

std::vector<std::string> Parts(const std::string& path) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t slash = path.find('/', from);
    if (slash == std::string::npos) slash = path.size();
    if (slash > from) out.push_back(path.substr(from, slash - from));
    from = slash + 1;
  }
  return out;
}

// Every strip takes the record's scale, as the importer gives it without
// --scale, so that one wave is drawn as high in every strip that holds it.
bool MakeStripBytes(const EcgRecord& record, const RecordTree& tree, int scale, const TreeNode& node,
                    std::string& bytes, std::string& error) {
  const SignalFolder& folder = tree.signals[static_cast<std::size_t>(node.signal)];
  const long long first = StripStart(node.unit);
  PatientHeader header;
  if (!StripHeader(record.facts, HeaderChoices{}, StripSeconds(node.unit), header, error)) return false;
  Strips strips;
  if (!MakeStrips(record, folder.signal, first, 1, scale, nullptr, strips, error)) return false;
  bytes = CardiogramBytes(header, strips.traces[0]);
  return true;
}

// The record's beat labels, read once; a damaged annotation file is told
// once and the record goes on without labels.
std::shared_ptr<const std::vector<BeatLabel>> BeatsOf(const EcgRecord& record, const std::string& path,
                                                      const std::string& program) {
  auto beats = std::make_shared<std::vector<BeatLabel>>();
  if (std::string error; record.beats && !record.beats(*beats, error)) {
    beats->clear();
    std::fprintf(stderr, "%s: %s: %s; the record opens without its beat labels\n", program.c_str(),
                 Escaped(path).c_str(), Escaped(error).c_str());
  }
  return beats;
}
}  // namespace

namespace {
// The readers' extensions, read once from the registry, since a listing asks
// after every name of a directory that may hold 100,000: most names end in
// a character no extension ends in and are passed over at once.
struct ExtensionTable {
  struct Extension {
    std::string_view text;
    const RecordReader* reader;
  };
  std::vector<Extension> extensions;  // in the order the readers are tried
  std::array<bool, 256> endsOne{};    // the last characters of the extensions, either case
};

const ExtensionTable& Extensions() {
  static const ExtensionTable table = [] {
    ExtensionTable t;
    for (const RecordReader& r : RecordReaders()) {
      std::string_view list = r.extensions;
      while (!list.empty()) {
        std::size_t space = list.find(' ');
        std::string_view ext = list.substr(0, space);
        if (!ext.empty()) {
          t.extensions.push_back({ext, &r});
          const char last = AsciiLower(ext.back());
          t.endsOne[static_cast<unsigned char>(last)] = true;
          if (last >= 'a' && last <= 'z') t.endsOne[static_cast<unsigned char>(last - 'a' + 'A')] = true;
        }
        list = space == std::string_view::npos ? std::string_view() : list.substr(space + 1);
      }
    }
    return t;
  }();
  return table;
}

const RecordReader* RecordReaderByName(std::string_view name) {
  const ExtensionTable& table = Extensions();
  if (name.empty() || !table.endsOne[static_cast<unsigned char>(name.back())]) return nullptr;
  for (const auto& [ext, reader] : table.extensions)
    if (name.size() > ext.size() && EndsWithNoCase(name, ext)) return reader;
  return nullptr;
}

bool Claims(const RecordReader& r, const std::string& path) { return !r.claims || r.claims(path); }
}  // namespace

bool IsRecordName(std::string_view name) { return RecordReaderByName(name) != nullptr; }

bool IsRecordFile(const std::string& path, std::string_view name) {
  const RecordReader* r = RecordReaderByName(name);
  return r && Claims(*r, path);
}

RecordFolders::RecordFolders(HostFileSystem& real, std::string program)
    : ForwardingFiles(real), program_(std::move(program)), nextHandle_(kFirstStripHandle) {}

RecordFolders::~RecordFolders() = default;

std::optional<RecordFolders::Place> RecordFolders::Locate(const std::string& path) {
  // Most paths name no record at all: they cost one pass over their text.
  if (path.find('.') == std::string::npos) return std::nullopt;
  std::vector<std::string> parts = Parts(path);
  std::string prefix = path.starts_with('/') ? "" : ".";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    prefix += "/" + parts[i];
    if (!IsRecordName(parts[i])) continue;
    auto e = real_.Stat(prefix);
    if (!e || e->kind == HostKind::Other) return std::nullopt;
    if (e->kind == HostKind::Directory) continue;  // a real directory that happens to be named so
    if (!IsRecordFile(prefix, parts[i])) return std::nullopt;  // a plain file that happens to be named so
    return Place{prefix, *e, std::vector<std::string>(parts.begin() + static_cast<std::ptrdiff_t>(i) + 1, parts.end())};
  }
  return std::nullopt;
}

bool RecordFolders::Virtual(const std::string& path) { return Locate(path).has_value(); }

std::shared_ptr<const RecordFolders::Opened> RecordFolders::Record(const std::string& path, const HostEntry& entry) {
  for (auto it = recent_.begin(); it != recent_.end(); ++it)
    if ((*it)->path == path) {
      if ((*it)->stamp == entry.stamp) {
        auto found = *it;
        recent_.erase(it);
        recent_.push_back(found);
        return found;
      }
      recent_.erase(it);
      break;
    }
  auto opened = std::make_shared<Opened>();
  opened->path = path;
  opened->stamp = entry.stamp;
  opened->ok = OpenRecord(path, opened->record, opened->error);
  if (opened->ok && !opened->record.warning.empty())  // said once, when the record is read
    std::fprintf(stderr, "%s: warning: %s\n", program_.c_str(), Escaped(opened->record.warning).c_str());
  if (opened->ok) opened->tree = PlanRecordTree(opened->record);
  // The record's scale needs it read whole, once (then from the cache); a
  // record that cannot be read so far shows none of its strips.
  ScaleChoice choice;
  if (opened->ok && !opened->tree.signals.empty()) {
    opened->ok = RecordScale(path, opened->record, choice, opened->error);
    opened->scale = choice.scale;
  }
  if (!opened->ok)  // listed as an empty folder: the cause is told once, here
    std::fprintf(stderr, "%s: %s\n", program_.c_str(), Escaped(opened->error).c_str());
  if (recent_.size() >= kRecentRecords) recent_.erase(recent_.begin());
  recent_.push_back(opened);
  return opened;
}

void RecordFolders::EachEntry(const std::string& dir, const std::function<void(HostEntry&&)>& take) {
  auto place = Locate(dir);
  if (!place) {
    // The path of an entry is made only for a name a reader claims.
    const std::string prefix = dir.ends_with('/') ? dir : dir + "/";
    real_.EachEntry(dir, [&](HostEntry&& e) {
      if (e.kind == HostKind::Regular)
        if (const RecordReader* r = RecordReaderByName(e.name); r && Claims(*r, prefix + e.name)) {
          e.kind = HostKind::Directory;
          e.fileFolder = true;
        }
      take(std::move(e));
    });
    return;
  }
  auto opened = Record(place->recordPath, place->record);
  if (!opened->ok) return;
  auto node = FindTreeNode(opened->tree, place->rest);
  if (!node || IsStrip(*node)) return;
  EachTreeChild(opened->tree, *node, [&](std::string name, bool folder, const TreeNode&) {
    take(HostEntry{std::move(name), folder ? HostKind::Directory : HostKind::Regular, true, opened->stamp});
  });
}

std::optional<HostEntry> RecordFolders::Stat(const std::string& path) {
  auto place = Locate(path);
  if (!place) return real_.Stat(path);
  if (place->rest.empty()) {
    HostEntry e = place->record;
    e.kind = HostKind::Directory;
    e.fileFolder = true;
    return e;
  }
  auto opened = Record(place->recordPath, place->record);
  if (!opened->ok) return std::nullopt;
  auto node = FindTreeNode(opened->tree, place->rest);
  if (!node) return std::nullopt;
  // A strip looks writable, so that the chooser's trial open passes; what
  // is written to it goes nowhere (Write refuses it).
  return HostEntry{place->rest.back(), IsStrip(*node) ? HostKind::Regular : HostKind::Directory, true,
                   opened->stamp};
}

int RecordFolders::Open(const std::string& path, bool write, int& handle) {
  auto place = Locate(path);
  if (!place) {
    // A cardiogram of the host's own: nothing of a record stands beside it.
    if (onStrip && EndsWithNoCase(path, ".car")) {
      told_.clear();
      onStrip(nullptr);
    }
    return real_.Open(path, write, handle);
  }
  if (place->rest.empty()) return kDosAccessDenied;
  auto opened = Record(place->recordPath, place->record);
  if (!opened->ok) return kDosFileNotFound;
  auto node = FindTreeNode(opened->tree, place->rest);
  if (!node) return kDosFileNotFound;
  if (!IsStrip(*node)) return kDosAccessDenied;
  auto strip = std::make_unique<Strip>();
  strip->record = opened;
  strip->node = *node;
  handle = nextHandle_++;
  strips_[handle] = std::move(strip);
  return 0;
}

int RecordFolders::Read(int handle, std::span<std::uint8_t> into, std::size_t& got) {
  auto it = strips_.find(handle);
  if (it == strips_.end()) return real_.Read(handle, into, got);
  Strip& s = *it->second;
  if (!s.made) {
    s.made = true;
    std::string error;
    // A strip that cannot be made reads as an empty file: the load stops as
    // it does on a short cardiogram, and the reason is told here.
    if (!MakeStripBytes(s.record->record, s.record->tree, s.record->scale, s.node, s.bytes, error)) {
      s.bytes.clear();
      std::fprintf(stderr, "%s: %s: %s\n", program_.c_str(), Escaped(s.record->path).c_str(), Escaped(error).c_str());
    } else if (onStrip) {
      std::string which = s.record->path + '\n' + std::to_string(s.record->stamp) + ' ' +
                          std::to_string(s.node.signal) + ' ' + std::to_string(s.node.unit);
      if (which != told_) {
        told_ = std::move(which);
        onStrip(Described(s));
      }
    }
  }
  got = std::min(into.size(), s.bytes.size() - std::min(s.at, s.bytes.size()));
  std::copy_n(s.bytes.data() + std::min(s.at, s.bytes.size()), got, into.data());
  s.at += got;
  return 0;
}

std::shared_ptr<const RecordStrip> RecordFolders::Described(const Strip& s) {
  const Opened& opened = *s.record;
  if (!opened.beats) opened.beats = BeatsOf(opened.record, opened.path, program_);
  auto out = std::make_shared<RecordStrip>();
  out->record = std::shared_ptr<const EcgRecord>(s.record, &opened.record);
  const auto slash = opened.path.rfind('/');
  out->fileName = slash == std::string::npos ? opened.path : opened.path.substr(slash + 1);
  out->signal = opened.tree.signals[static_cast<std::size_t>(s.node.signal)].signal;
  out->startSeconds = StripSeconds(s.node.unit);
  out->seconds = kStripSamples / kStripRate;
  out->beats = opened.beats;
  return out;
}

int RecordFolders::Close(int handle) {
  if (strips_.erase(handle)) return 0;
  return real_.Close(handle);
}

std::string RecordFolders::RealPath(const std::string& path) {
  auto place = Locate(path);
  if (!place) return real_.RealPath(path);
  // The record file keeps its own name, even where it is a link to a file
  // named otherwise.
  const auto slash = place->recordPath.rfind('/');
  std::string out = real_.RealPath(place->recordPath.substr(0, std::max<std::size_t>(slash, 1)));
  if (out.empty()) return out;
  out += (out == "/" ? "" : "/") + place->recordPath.substr(slash + 1);
  if (!place->rest.empty()) {
    auto opened = Record(place->recordPath, place->record);
    if (!opened->ok || !FindTreeNode(opened->tree, place->rest)) return {};
    for (const auto& p : place->rest) out += "/" + p;
  }
  return out;
}

