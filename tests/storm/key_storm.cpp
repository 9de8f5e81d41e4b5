// Key storms: velmor-headless run with many random key scripts over a
// fixture directory of awkward cardiograms and names. Seeded, so every run
// can be made again. A run fails on a crash signal, a sanitizer report, a
// hang (no end within the time limit) or an exit code the workstation does
// not give for what these fixtures hold; its script is kept as a regression
// case.
//
//   key_storm --headless PATH [--runs N] [--seed S] [--timeout-ms T] [--keep DIR]
//   key_storm --headless PATH --replay FILE...
//
// Exit status: 0 every run passed, 1 a run failed, 2 bad arguments.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What these fixtures may end in: a normal exit, the script running out
// while the program waits (250), Ctrl-Break (255), a short file (100), an
// amplitude measured on a trace of scale 0 (200), and a report whose name the
// host refuses (3: an empty or overlong record number).
const std::set<int> kDefinedExits = {0, 3, 100, 200, 250, 255};

// A small, fixed generator, so that a seed gives the same scripts everywhere.
struct Rng {
  std::uint64_t state;
  explicit Rng(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
};

std::string Record(const std::string& cp866Text, std::size_t size) {
  std::string r(size, '\0');
  r[0] = static_cast<char>(std::min(cp866Text.size(), size - 1));
  r.replace(1, std::min(cp866Text.size(), size - 1), cp866Text.substr(0, size - 1));
  return r;
}

// A cardiogram file: seven 31-byte header records, 297 4-byte samples.
std::string Cardiogram(const std::string& record, int scale) {
  std::string out;
  for (const std::string& f : {std::string("05:03:1998"), std::string("10:15"), std::string("Name"),
                               std::string("M"), std::string("54"), record, std::string("Doctor")})
    out += Record(f, 31);
  for (int i = 1; i <= 297; ++i) {
    int v = i == 297 ? scale : 120 + (i % 40 == 0 ? -60 : i % 7);
    out += Record(std::to_string(v), 4);
  }
  return out;
}

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

void MakeFixture(const fs::path& root) {
  fs::create_directories(root / "many");
  fs::create_directories(root / "nested" / "deeper");
  const std::string good = Cardiogram("1234", 60);
  Write(root / "GOOD.CAR", good);
  Write(root / "ZERO.CAR", Cardiogram("777", 0));
  Write(root / "SHORT.CAR", good.substr(0, 700));
  Write(root / "EMPTYREC.CAR", Cardiogram("", 60));
  Write(root / "LONGREC.CAR", Cardiogram(std::string(30, '9'), 60));
  Rng bytes(12345);
  std::string noise(1405, '\0');
  for (char& c : noise) c = static_cast<char>(bytes.Next());
  Write(root / "RANDOM.CAR", noise);
  Write(root / "READONLY.CAR", good);
  fs::permissions(root / "READONLY.CAR", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Write(root / "a very long recording name of the patient.car", good);
  Write(root / "Кардиограмма пациента.car", good);
  Write(root / "ЭКГ.car", good);
  Write(root / "nested" / "deeper" / "N.CAR", good);
  for (int i = 0; i < 300; ++i) {
    std::string name = i % 2 ? "recording " + std::to_string(i) + ".car" : "R" + std::to_string(i) + ".CAR";
    Write(root / "many" / name, i % 3 ? good : noise.substr(0, 200 + i));
  }
}

// One random key script: mostly the keys that move through menus, the
// chooser, the form and the cursors, now and then anything at all.
std::string RandomScript(Rng& rng) {
  static const char* const common[] = {"{Enter}", "{Enter}", "{Up}",   "{Down}", "{Left}", "{Right}",
                                       "{Space}", "{Space}", "{Space}", "{Space}", "N",     "K",
                                       "P",       "n",      "k",      "p",      "{Enter}", "{Right}"};
  static const char* const rare[] = {"{F1}", "{F5}", "{F10}", "{Tab}", "{Bksp}", "{Home}", "{End}", "{PgUp}",
                                     "{PgDn}", "{Ins}", "{Del}", "{{}", "{#0}", "{Ctrl-C}", "ДА", "Д", "А",
                                     "12/345", "x", "D", ";", "H", "M", "{#68}", "{#255}"};
  std::string s;
  std::size_t start = rng.Below(10);
  if (start < 6) s += "{Down}{Enter}";           // into an analysis
  else if (start < 8) s += "{Down}{Down}{Enter}";  // into the replay
  std::size_t n = 20 + rng.Below(400);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t pick = rng.Below(1000);
    if (pick == 0) s += "{Break}";
    else if (pick < 8) s += "{wait " + std::to_string(rng.Below(5000)) + "}";
    else if (pick < 20) s += "{Esc}";  // rare enough that a run gets deep before it leaves
    else if (pick < 80) s += rare[rng.Below(std::size(rare))];
    else if (pick < 90) s += "{#" + std::to_string(rng.Below(256)) + "}";
    else s += common[rng.Below(std::size(common))];
  }
  return s;
}

struct Outcome {
  bool ok = true;
  std::string why;
  int code = -1;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Outcome RunOnce(const std::string& headless, const fs::path& fixture, const fs::path& dir, const std::string& script,
                int timeoutMs) {
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  Write(dir / "keys", script);
  std::vector<std::string> args = {headless,
                                   "--drive", "C=" + fixture.string(),
                                   "--drive", "D=" + (dir / "home").string(),
                                   "--home", (dir / "home").string(),
                                   "--cwd", fixture.string(),
                                   "--snap-dir", dir.string(),
                                   "--printer", (dir / "printer.out").string(),
                                   "--clock", "1998-03-05 09:58:00",
                                   "--keys-file", (dir / "keys").string()};
  pid_t pid = fork();
  if (pid < 0) return {false, "fork failed"};
  if (pid == 0) {
    // Sanitizer reports go to files of the run, on top of the caller's options.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      const char* old = std::getenv(name);
      std::string v = std::string(old ? old : "") + (old && *old ? ":" : "") + "log_path=" +
                      (dir / (std::string(name) == "ASAN_OPTIONS" ? "asan" : "ubsan")).string();
      setenv(name, v.c_str(), 1);
    }
    std::freopen((dir / "stdout.log").c_str(), "w", stdout);
    std::freopen((dir / "stderr.log").c_str(), "w", stderr);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return {false, "hang: no end within " + std::to_string(timeoutMs) + " ms"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.starts_with("asan.") || name.starts_with("ubsan."))
      return {false, "sanitizer report:\n" + ReadAll(e.path())};
  }
  if (WIFSIGNALED(status)) return {false, "crash: signal " + std::to_string(WTERMSIG(status))};
  int code = WEXITSTATUS(status);
  if (!kDefinedExits.count(code))
    return {false, "exit code " + std::to_string(code) + "\n" + ReadAll(dir / "stdout.log") + ReadAll(dir / "stderr.log")};
  return {true, "", code};
}

int Usage() {
  std::cerr << "usage: key_storm --headless PATH [--runs N] [--seed S] [--timeout-ms T] [--keep DIR]\n"
               "       key_storm --headless PATH --replay FILE...\n";
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::string headless;
  std::uint64_t runs = 100, seed = 1;
  int timeoutMs = 20000;
  fs::path keep;
  std::vector<fs::path> replay;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--headless") headless = value();
    else if (a == "--runs") runs = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--seed") seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--timeout-ms") timeoutMs = std::atoi(value().c_str());
    else if (a == "--keep") keep = value();
    else if (a == "--replay") {
      while (i + 1 < argc) replay.emplace_back(argv[++i]);
    } else return Usage();
  }
  if (headless.empty() || timeoutMs <= 0) return Usage();
  headless = fs::absolute(headless).string();

  char tmpl[] = "/tmp/velmor-storm-XXXXXX";
  if (!mkdtemp(tmpl)) return 2;
  const fs::path work = tmpl;
  MakeFixture(work / "fixture");

  std::vector<std::pair<std::string, std::string>> scripts;  // name, script
  if (!replay.empty()) {
    for (const auto& p : replay) scripts.emplace_back(p.filename().string(), ReadAll(p));
  }
  int failures = 0;
  std::map<int, int> codes;
  auto start = std::chrono::steady_clock::now();
  const std::size_t total = replay.empty() ? runs : scripts.size();
  for (std::size_t i = 0; i < total; ++i) {
    std::string name, script;
    if (replay.empty()) {
      Rng rng(seed * 1000003 + i);
      name = "seed-" + std::to_string(seed) + "-run-" + std::to_string(i);
      script = RandomScript(rng);
    } else {
      std::tie(name, script) = scripts[i];
    }
    Outcome o = RunOnce(headless, work / "fixture", work / "run", script, timeoutMs);
    if (o.ok) {
      ++codes[o.code];
      continue;
    }
    ++failures;
    std::cout << "FAILED " << name << ": " << o.why << "\n  script: " << script << "\n";
    if (!keep.empty()) {
      fs::create_directories(keep);
      Write(keep / (name + ".keys"), script);
    }
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "key_storm: " << total << " runs, " << failures << " failed, " << secs << " s; exit codes:";
  for (auto [code, n] : codes) std::cout << " " << code << " x" << n;
  std::cout << "\n";
  fs::remove_all(work);
  return failures ? 1 : 0;
}
