// Runs velmor-import in a throw-away directory and reads back what it wrote;
// and the records the import tests feed it, made here: WFDB headers and
// signal files, EDF+ files through EDFlib, MIT beat annotations read back.
#pragma once
#include <edflib.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "scenario/headless_run.h"
#include "shell/cardiogram_file.h"

namespace importing {

// A temporary directory that goes when the test ends.
struct Scratch {
  std::filesystem::path root = scenario::TempDir("import");
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::filesystem::path operator/(const std::string& rel) const { return root / rel; }
  void Write(const std::string& rel, const std::string& bytes) const {
    std::ofstream(root / rel, std::ios::binary) << bytes;
  }
  // The names of the files in a folder of it, sorted.
  std::vector<std::string> Files(const std::string& rel) const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(root / rel)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

struct ImportRun {
  int exitCode = -1;
  std::string out, err;
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) names.push_back(line);
    return names;
  }
};

inline ImportRun RunImport(const Scratch& s, const std::vector<std::string>& args) {
  ImportRun r;
  std::string cmd = scenario::Quote(VELMOR_IMPORT);
  for (const auto& a : args) cmd += " " + scenario::Quote(a);
  auto outLog = s / ".stdout", errLog = s / ".stderr";
  cmd += " >" + scenario::Quote(outLog.string()) + " 2>" + scenario::Quote(errLog.string()) + " </dev/null";
  int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = scenario::ReadFile(outLog);
  r.err = scenario::ReadFile(errLog);
  std::filesystem::remove(outLog);
  std::filesystem::remove(errLog);
  return r;
}

// A run refused as bad input: exit 2, one line on stderr saying `says`,
// nothing on stdout and no file in the folder out of the scratch.
inline void ExpectBadInput(const Scratch& s, std::vector<std::string> args, const std::string& says,
                           const std::string& out = "out") {
  const std::string what = args.empty() ? "(none)" : args[0];
  args.insert(args.end(), {"--out", (s / out).string()});
  auto r = RunImport(s, args);
  EXPECT_EQ(r.exitCode, 2) << what << ": " << r.err;
  EXPECT_NE(r.err.find(says), std::string::npos) << what << ": " << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
  EXPECT_TRUE(r.out.empty()) << what;
  EXPECT_TRUE(s.Files(out).empty()) << what;
}

// A cardiogram file read back: its header texts (code page 866) and samples.
struct Car {
  std::vector<std::string> header;
  std::vector<int> samples;  // samples[0] is sample 1; samples[296] the scale
};

inline Car ParseCar(const std::string& b) {
  Car c;
  if (b.size() < 1405) return c;
  for (int f = 0; f < 7; ++f) c.header.push_back(b.substr(31 * f + 1, static_cast<unsigned char>(b[31 * f])));
  for (int i = 0; i < 297; ++i) {
    std::size_t at = 217 + 4 * static_cast<std::size_t>(i);
    c.samples.push_back(ParseSampleText(std::string_view(b).substr(at + 1, static_cast<unsigned char>(b[at]))));
  }
  return c;
}

inline Car ReadCar(const std::filesystem::path& p) { return ParseCar(scenario::ReadFile(p)); }

// A one-signal EDF+ file written by EDFlib: `seconds` data records of one
// second at `rate`, the value at time t being level(t) in `unit`, within
// +-range. `more` may set header fields and write annotations; filetype
// may ask for plain EDF instead.
inline bool WriteEdf(const std::filesystem::path& path, int rate, int seconds, const char* label, const char* unit,
                     double range, const std::function<double(double)>& level,
                     const std::function<void(int handle)>& more = nullptr, int filetype = EDFLIB_FILETYPE_EDFPLUS) {
  int h = edfopen_file_writeonly(path.c_str(), filetype, 1);
  if (h < 0) return false;
  edf_set_samplefrequency(h, 0, rate);
  edf_set_physical_maximum(h, 0, range);
  edf_set_physical_minimum(h, 0, -range);
  edf_set_digital_maximum(h, 0, 32767);
  edf_set_digital_minimum(h, 0, -32768);
  edf_set_label(h, 0, label);
  edf_set_physical_dimension(h, 0, unit);
  if (more) more(h);
  std::vector<double> second(static_cast<std::size_t>(rate));
  bool ok = true;
  for (int s = 0; s < seconds; ++s) {
    for (int i = 0; i < rate; ++i) second[static_cast<std::size_t>(i)] = level(s + i / static_cast<double>(rate));
    ok = ok && edfwrite_physical_samples(h, second.data()) == 0;
  }
  return edfclose_file(h) == 0 && ok;
}

// Little-endian 16-bit samples, and format 212's pairs in three bytes.
inline std::string Format16(const std::vector<int>& v) {
  std::string out;
  for (int x : v) {
    out += static_cast<char>(x & 0xFF);
    out += static_cast<char>((x >> 8) & 0xFF);
  }
  return out;
}

inline std::string Format212(const std::vector<int>& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); i += 2) {
    int a = v[i] & 0xFFF, b = i + 1 < v.size() ? v[i + 1] & 0xFFF : 0;
    out += static_cast<char>(a & 0xFF);
    out += static_cast<char>(((a >> 8) & 0x0F) | ((b >> 4) & 0xF0));
    out += static_cast<char>(b & 0xFF);
  }
  return out;
}

// The sample numbers of beats in an MIT annotation file: each entry a 16-bit
// word of type (6 bits) and time step (10 bits), with SKIP, NUM, SUB, CHN
// and AUX words that carry no beat.
inline std::vector<std::pair<long long, int>> MitBeats(const std::filesystem::path& atr) {
  std::string b = scenario::ReadFile(atr);
  std::vector<std::pair<long long, int>> beats;
  long long t = 0;
  auto word = [&](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(b[i])) | static_cast<unsigned>(static_cast<unsigned char>(b[i + 1])) << 8;
  };
  for (std::size_t i = 0; i + 1 < b.size();) {
    unsigned w = word(i);
    i += 2;
    int type = static_cast<int>(w >> 10), step = static_cast<int>(w & 0x3FF);
    if (type == 0 && step == 0) break;
    if (type == 59) {  // SKIP: a 32-bit step follows, high word first
      if (i + 3 >= b.size()) break;
      t += static_cast<long long>(static_cast<std::int32_t>(word(i) << 16 | word(i + 2)));
      i += 4;
    } else if (type == 63) {  // AUX: step bytes follow, padded to even
      i += static_cast<std::size_t>(step + (step & 1));
    } else if (type < 59) {
      t += step;
      beats.emplace_back(t, type);
    }
  }
  return beats;
}

}  // namespace importing
