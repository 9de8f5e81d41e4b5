#include "host/web/page_records.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "host/web/browser_calls.h"

namespace {

// Most paths name no record at all: they cost one pass over their text.
bool Claimed(const std::string& path) {
  return path.find('.') != std::string::npos && BrowserRecordsClaim(path.c_str()) != 0;
}

// A text the records program answers: asked again with room enough when
// the first buffer was too small.
template <typename Ask>
std::string Answer(Ask ask) {
  std::vector<char> buffer(4096);
  for (;;) {
    const int length = ask(buffer.data(), static_cast<int>(buffer.size()));
    if (length < static_cast<int>(buffer.size())) return std::string(buffer.data(), static_cast<std::size_t>(length));
    buffer.resize(static_cast<std::size_t>(length) + 1);
  }
}

// Entries as the records program writes them: "K STAMP NAME\n", K being
// "d" for a folder, "f" for a record file shown as one, "r" for a strip.
template <typename Take>
void EachLine(const std::string& text, Take take) {
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    from = end + 1;
    const std::size_t space = line.find(' ', 2);
    if (line.size() < 4 || space == std::string::npos) continue;
    HostEntry e;
    e.kind = line[0] == 'd' || line[0] == 'f' ? HostKind::Directory : HostKind::Regular;
    e.fileFolder = line[0] == 'f';
    e.ownerWrite = true;
    e.stamp = std::strtoull(line.c_str() + 2, nullptr, 10);
    e.name = line.substr(space + 1);
    take(std::move(e));
  }
}

// The records program's answer to RecordsStripPlace: "START\n", then
// "SECONDS LABEL\n" for each beat.
StripInRecord ParsePlace(const std::string& text) {
  StripInRecord place;
  const char* at = text.c_str();
  char* end = nullptr;
  place.startSeconds = std::strtod(at, &end);
  for (at = end; *at == '\n';) {
    BeatMark b;
    b.seconds = std::strtod(at + 1, &end);
    if (end == at + 1 || end[0] != ' ' || !end[1]) break;
    b.label = end[1];
    place.beats.push_back(b);
    at = end + 2;
  }
  return place;
}

bool IsCardiogramFile(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".car";
}

}  // namespace

// Nothing is ever written in a record: what the records program shows is
// refused as the desktop's record folders refuse it (ForwardingFiles).
bool PageRecords::Shows(const std::string& path) { return Claimed(path); }

void PageRecords::EachEntry(const std::string& dir, const std::function<void(HostEntry&&)>& take) {
  if (Claimed(dir)) {
    EachLine(Answer([&](char* out, int size) { return BrowserRecordsList(dir.c_str(), out, size); }), take);
    return;
  }
  const std::string prefix = dir.ends_with('/') ? dir : dir + "/";
  real_.EachEntry(dir, [&](HostEntry&& e) {
    if (e.kind == HostKind::Regular && Claimed(prefix + e.name)) {
      e.kind = HostKind::Directory;
      e.fileFolder = true;
    }
    take(std::move(e));
  });
}

std::optional<HostEntry> PageRecords::Stat(const std::string& path) {
  if (!Claimed(path)) return real_.Stat(path);
  std::optional<HostEntry> found;
  EachLine(Answer([&](char* out, int size) { return BrowserRecordsStat(path.c_str(), out, size); }),
           [&](HostEntry&& e) { found = std::move(e); });
  return found;
}

int PageRecords::Open(const std::string& path, bool write, int& handle) {
  if (!Claimed(path)) {
    // A cardiogram of the page's own: nothing of a record stands beside it.
    if (IsCardiogramFile(path)) {
      told_ = 0;
      loaded_.emplace(std::nullopt);
    }
    return real_.Open(path, write, handle);
  }
  const int answer = BrowserRecordsOpen(path.c_str());
  if (answer < 0) return -answer;
  handle = answer;
  strips_.insert(handle);
  unread_.insert(handle);
  return 0;
}

int PageRecords::Read(int handle, std::span<std::uint8_t> into, std::size_t& got) {
  if (!strips_.count(handle)) return real_.Read(handle, into, got);
  const int answer = BrowserRecordsRead(handle, into.data(), static_cast<int>(into.size()));
  got = answer < 0 ? 0 : static_cast<std::size_t>(answer);
  // A strip's first read makes it: one that came (a strip that cannot be
  // made reads as empty) is the records program's last strip, told once
  // and again after a cardiogram of the page's own.
  if (unread_.erase(handle) && answer > 0) {
    if (const int serial = BrowserRecordsStripSerial(); serial != 0 && serial != told_) {
      told_ = serial;
      loaded_.emplace(ParsePlace(Answer([](char* out, int size) { return BrowserRecordsStripPlace(out, size); })));
    }
  }
  return answer < 0 ? -answer : 0;
}

int PageRecords::Close(int handle) {
  if (!strips_.erase(handle)) return real_.Close(handle);
  unread_.erase(handle);
  return BrowserRecordsClose(handle);
}

std::string PageRecords::RealPath(const std::string& path) {
  if (!Claimed(path)) return real_.RealPath(path);
  return Answer([&](char* out, int size) { return BrowserRecordsRealPath(path.c_str(), out, size); });
}
