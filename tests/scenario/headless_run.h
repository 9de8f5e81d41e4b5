// Runs velmor-headless for a scenario and reads back what it left: exit code,
// standard output and error, snapshot files.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scenario {

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The directories TempDir made, removed when the test program ends, so that
// a run of the suite leaves nothing behind in the temporary directory.
struct MadeDirs {
  std::vector<std::filesystem::path> dirs;
  ~MadeDirs() {
    for (const auto& d : dirs) {
      std::error_code ignored;
      std::filesystem::remove_all(d, ignored);
    }
  }
};
inline MadeDirs& Made() {
  static MadeDirs made;
  return made;
}

// A fresh directory under the system's temporary directory.
inline std::filesystem::path TempDir(const std::string& tag) {
  std::string tmpl = (std::filesystem::temp_directory_path() / ("velmor-" + tag + "-XXXXXX")).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  if (!made) return {};
  Made().dirs.emplace_back(made);
  return made;
}

struct Run {
  int exitCode = -1;
  std::string out, err;
  std::filesystem::path snaps;

  // Row r (1-based) of a snapshot's text, as UTF-8.
  std::string Row(const std::string& snap, int r) const {
    std::istringstream in(ReadFile(snaps / (snap + ".txt")));
    std::string line;
    for (int i = 0; i < r && std::getline(in, line); ++i) {
    }
    return line;
  }
  // Attribute of the cell at 0-based column and row.
  int Attr(const std::string& snap, int col0, int row0) const {
    std::istringstream in(ReadFile(snaps / (snap + ".attr")));
    std::string line;
    for (int i = 0; i <= row0 && std::getline(in, line); ++i) {
    }
    return std::stoi(line.substr(col0 * 2, 2), nullptr, 16);
  }
  std::string Json(const std::string& snap) const { return ReadFile(snaps / (snap + ".json")); }
  bool Has(const std::string& snap) const { return std::filesystem::exists(snaps / (snap + ".txt")); }
};

inline Run RunHeadless(const std::vector<std::string>& args, const std::string& tag = "run") {
  Run r;
  r.snaps = TempDir(tag);
  std::string cmd = Quote(VELMOR_HEADLESS) + " --snap-dir " + Quote(r.snaps.string());
  for (const auto& a : args) cmd += " " + Quote(a);
  cmd += " >" + Quote((r.snaps / "stdout.log").string()) + " 2>" + Quote((r.snaps / "stderr.log").string());
  int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(r.snaps / "stdout.log");
  r.err = ReadFile(r.snaps / "stderr.log");
  return r;
}

}  // namespace scenario
