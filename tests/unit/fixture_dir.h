// A throw-away host directory tree for the DOS, chooser and loader tests, and
// a test PC whose DOS sees it through the host's real files.
#pragma once
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/common/posix_files.h"
#include "platform/dos_files.h"
#include "test_host.h"

struct FixtureDir {
  std::filesystem::path root;
  FixtureDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velmor-XXXXXX").string();
    root = mkdtemp(tmpl.data());
  }
  ~FixtureDir() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::filesystem::path Path(const std::string& rel) const { return root / rel; }
  void Dir(const std::string& rel) const { std::filesystem::create_directories(root / rel); }
  void File(const std::string& rel, const std::string& bytes = "x", int mode = 0644) const {
    std::filesystem::create_directories((root / rel).parent_path());
    std::ofstream(root / rel, std::ios::binary) << bytes;
    chmod((root / rel).c_str(), static_cast<mode_t>(mode));
  }
};

// Drive C: is the fixture's root, the program's home is `home` inside it and
// the first current directory `cwd` (both relative to the root).
struct DosPc {
  explicit DosPc(const FixtureDir& f, const std::string& home = "", const std::string& cwd = "",
                 std::vector<DosMount> more = {}) {
    DosSetup setup;
    setup.drives.push_back({'C', f.root.string()});
    for (auto& m : more) setup.drives.push_back(m);
    setup.home = (f.root / home).string();
    setup.cwd = (f.root / cwd).string();
    std::string err = MountDrives(pc, setup);
    if (!err.empty()) std::abort();
  }
  TestHost host;
  PosixFiles files;
  Pc pc{{host, &files}};
};

// A PC on the host's real files with nothing mounted yet.
struct PosixPc {
  TestHost host;
  PosixFiles files;
  Pc pc{{host, &files}};
};
