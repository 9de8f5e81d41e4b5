// An in-memory host file system for unit tests, with the services of the
// host's real one and switches for the faults a real disk can have.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host_files.h"

class MemoryFiles : public HostFileSystem {
 public:
  struct Node {
    HostKind kind = HostKind::Regular;
    bool ownerWrite = true;
    std::string bytes;
    std::uint64_t stamp = 0;
  };
  std::map<std::string, Node> nodes;  // absolute path -> entry; "/" is the root

  // Faults: bytes that still fit on the disk; closes that fail; reads that
  // fail; directories that have become unreadable (they list empty and
  // nothing in them can be looked at or opened); directories that become
  // unreadable once they have been listed; a clock too coarse to tell
  // changes apart, so that a directory's stamp stays as it was (file systems
  // that stamp in whole seconds, or in a timer's ticks).
  std::optional<std::size_t> diskFree;
  bool coarseStamps = false;
  int closeError = 0;
  int readError = 0;
  std::set<std::string> unreadable;
  std::set<std::string> unreadableAfterListing;
  // How often each directory was listed, for tests of what a lookup costs.
  std::map<std::string, int> listings;

  std::string executable = "/VELMOR.EXE";
  std::string workingDir = "/";

  MemoryFiles() { nodes["/"] = Node{HostKind::Directory, true, {}, 1}; }

  void AddDir(const std::string& path) {
    nodes[path] = Node{HostKind::Directory, true, {}, ++clock_};
    Touch(Parent(path));
  }
  void AddFile(const std::string& path, std::string bytes, bool ownerWrite = true) {
    nodes[path] = Node{HostKind::Regular, ownerWrite, std::move(bytes), ++clock_};
    Touch(Parent(path));
  }
  const std::string* Bytes(const std::string& path) const {
    auto it = nodes.find(path);
    return it == nodes.end() ? nullptr : &it->second.bytes;
  }
  // The names in a directory, for tests that look for stray files.
  std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : ListDir(dir)) out.push_back(e.name);
    return out;
  }

  void EachEntry(const std::string& dir, const std::function<void(HostEntry&&)>& take) override {
    ++listings[dir];
    if (unreadable.count(dir)) return;
    for (auto& [path, node] : nodes)
      if (path != "/" && Parent(path) == dir) take(Entry(path, node));
    if (unreadableAfterListing.erase(dir)) unreadable.insert(dir);
  }
  std::optional<HostEntry> Stat(const std::string& path) override {
    if (unreadable.count(Parent(path))) return std::nullopt;
    auto it = nodes.find(path);
    if (it == nodes.end()) return std::nullopt;
    return Entry(path, it->second);
  }
  int Open(const std::string& path, bool write, int& handle) override {
    if (unreadable.count(Parent(path))) return 5;
    auto it = nodes.find(path);
    if (it == nodes.end()) return 2;
    if (it->second.kind != HostKind::Regular || (write && !it->second.ownerWrite)) return 5;
    return NewHandle(path, handle);
  }
  int Read(int handle, std::span<std::uint8_t> into, std::size_t& got) override {
    got = 0;
    auto h = open_.find(handle);
    if (h == open_.end()) return 6;
    if (readError) return readError;
    const std::string& b = nodes[h->second.path].bytes;
    got = std::min(into.size(), b.size() - std::min(b.size(), h->second.pos));
    std::copy_n(b.data() + h->second.pos, got, into.data());
    h->second.pos += got;
    return 0;
  }
  int Create(const std::string& path, bool exclusive, int& handle) override {
    if (auto d = nodes.find(Parent(path)); d == nodes.end() || d->second.kind != HostKind::Directory) return 3;
    if (auto it = nodes.find(path); it != nodes.end()) {
      if (exclusive) return 80;
      if (it->second.kind != HostKind::Regular || !it->second.ownerWrite) return 5;
      it->second.bytes.clear();
      it->second.stamp = ++clock_;
    } else {
      AddFile(path, {});
    }
    return NewHandle(path, handle);
  }
  int Write(int handle, std::span<const std::uint8_t> from, std::size_t& put) override {
    put = 0;
    auto h = open_.find(handle);
    if (h == open_.end()) return 6;
    std::size_t n = from.size();
    if (diskFree) {
      n = std::min(n, *diskFree);
      *diskFree -= n;
    }
    Node& node = nodes[h->second.path];
    node.bytes.append(reinterpret_cast<const char*>(from.data()), n);
    node.stamp = ++clock_;
    put = n;
    return 0;
  }
  int Close(int handle) override {
    if (!open_.erase(handle)) return 6;
    return closeError;
  }
  int Rename(const std::string& from, const std::string& to) override {
    auto it = nodes.find(from);
    if (it == nodes.end()) return 2;
    Node n = it->second;
    nodes.erase(it);
    n.stamp = ++clock_;
    nodes[to] = n;
    Touch(Parent(from));
    Touch(Parent(to));
    return 0;
  }
  int Remove(const std::string& path) override {
    if (!nodes.erase(path)) return 2;
    Touch(Parent(path));
    return 0;
  }
  std::string RealPath(const std::string& path) override { return nodes.count(path) ? path : std::string(); }
  std::string ExecutablePath() override { return executable; }
  std::string WorkingDir() override { return workingDir; }
  bool ListsCheaply() override { return cheapListing; }
  bool cheapListing = false;

 private:
  struct OpenFile {
    std::string path;
    std::size_t pos = 0;
  };
  std::map<int, OpenFile> open_;
  int nextHandle_ = 3;
  std::uint64_t clock_ = 1;

  static std::string Parent(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
  }
  static HostEntry Entry(const std::string& path, const Node& n) {
    auto slash = path.find_last_of('/');
    return {path == "/" ? "/" : path.substr(slash + 1), n.kind, n.ownerWrite, n.stamp};
  }
  void Touch(const std::string& dir) {
    if (coarseStamps) return;
    if (auto it = nodes.find(dir); it != nodes.end()) it->second.stamp = ++clock_;
  }
  int NewHandle(const std::string& path, int& handle) {
    handle = nextHandle_++;
    open_[handle] = {path, 0};
    return 0;
  }
};
