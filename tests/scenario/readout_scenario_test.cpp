// The readout beside the screen, through velmor-headless: --readout lines,
// the readout in snapshots, warnings in the results file, and --speak
// against a stand-in speech server.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "scenario/headless_run.h"
#include "scenario/import_run.h"
#include "host/readout/speech_out.h"
#include "scenario/ssip_listener.h"

using nlohmann::json;

namespace {
const std::filesystem::path kSamples = std::filesystem::path(VELMOR_SOURCE_DIR) / "samples";

std::string Spaces(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "{Space}";
  return s;
}

// A folder with NORM75.CAR alone, as the program's own and current directory.
struct Folder {
  importing::Scratch s;
  Folder() { std::filesystem::copy_file(kSamples / "NORM75.CAR", s / "NORM75.CAR"); }
  std::filesystem::path Dir() const { return s.root; }
  std::vector<std::string> Args(const std::string& keys) const {
    return {"--drive", "C=" + Dir().string(), "--home", Dir().string(), "--cwd", Dir().string(),
            "--clock", "1998-03-05 09:58:00", "--keys", keys};
  }
};

// Main menu item 2, the file, every stored field kept, "ДА".
const std::string kToIntervals = "{Down}{Enter}{Right}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";

std::vector<json> Lines(const std::filesystem::path& p) {
  std::vector<json> out;
  std::istringstream in(scenario::ReadFile(p));
  for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
  return out;
}

// The readout's fields every line carries.
void ExpectAllFields(const json& r) {
  for (const char* field : {"screen", "cursor_sample", "cursor_ms", "level_mv", "measuring", "next_mark", "value",
                            "warning", "message"})
    EXPECT_TRUE(r.contains(field)) << field << " in " << r.dump();
}
}  // namespace

// The first analysis of a new user: "n" before any Space puts the start at
// column 0; an isoline set the same way reads the wave against level 0.
// The readout says where the cursor is, warns of both, and says where the
// report and the printout went.
TEST(Readout, TheFirstHourTrapsAreWarnedOfAndTheCursorIsGivenInMsAndMv) {
  Folder f;
  const auto car = importing::ReadCar(f.Dir() / "NORM75.CAR");
  const int scale = car.samples[296];
  ASSERT_GT(scale, 0);
  const std::string keys = kToIntervals + "n" + Spaces(3) + "{snap iv}K" + "PPP" + "{Space}" + "n" + Spaces(2) +
                           "K" + "PPPP" + "{Space}{Enter}{F10}{snap res}{Esc}{Esc}";
  auto args = f.Args(keys);
  args.insert(args.end(), {"--readout", (f.Dir() / "readout.jsonl").string(), "--results",
                           (f.Dir() / "results.json").string()});
  auto run = scenario::RunHeadless(args, "readout");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = Lines(f.Dir() / "readout.jsonl");
  ASSERT_FALSE(lines.empty());
  for (const json& r : lines) ExpectAllFields(r);
  EXPECT_EQ(lines.front()["screen"], "menu");

  // The interval cursor three Spaces on: sample 7, its time and its level
  // from the strip's baseline row 128, with the start at column 0 warned of.
  const json snap = json::parse(run.Json("iv"))["readout"];
  EXPECT_EQ(snap["screen"], "intervals");
  EXPECT_EQ(snap["measuring"], "P-Q");
  EXPECT_EQ(snap["next_mark"], "end");
  EXPECT_EQ(snap["cursor_sample"], 7);
  EXPECT_NEAR(snap["cursor_ms"].get<double>(), 6 * 1000 / 172.5, 0.05);
  EXPECT_NEAR(snap["level_mv"].get<double>(), (128.0 - car.samples[6]) / scale, 0.0005);
  EXPECT_NEAR(snap["value"].get<double>(), 34 / 345.0 + 0.001, 0.0001);  // column 34 from column 0
  ASSERT_TRUE(snap["warning"].is_string());
  EXPECT_NE(snap["warning"].get<std::string>().find("column 0"), std::string::npos);

  // The wave: the isoline at level 0 is warned of too.
  bool waveWarned = false;
  for (const json& r : lines)
    if (r["screen"] == "amplitudes" && r["measuring"] == "P" && r["warning"].is_string())
      waveWarned = r["warning"].get<std::string>().find("isoline is at column 0") != std::string::npos;
  EXPECT_TRUE(waveWarned);

  // Where the report went, by its name in the current directory, and the
  // printout, as the host names it.
  std::vector<std::string> messages;
  for (const json& r : lines)
    if (r["message"].is_string()) messages.push_back(r["message"]);
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "report written: 1234_98.inf"),
            messages.end());
  EXPECT_EQ(messages.back(), "printout: " + (f.Dir() / "printer-0001.png").string());
  const json res = json::parse(run.Json("res"))["readout"];
  EXPECT_EQ(res["screen"], "results");
  EXPECT_EQ(res["message"], messages.back());
  EXPECT_EQ(lines.back()["screen"], "text");  // the user's screen again, at the end

  // The results file keeps the warnings with the values.
  const json results = json::parse(scenario::ReadFile(f.Dir() / "results.json"));
  const json& warnings = results["analyses"][0]["warnings"];
  ASSERT_EQ(warnings.size(), 2u) << warnings.dump();
  EXPECT_NE(warnings[0].get<std::string>().find("P-Q: the start mark is at column 0"), std::string::npos);
  EXPECT_NE(warnings[1].get<std::string>().find("P: the isoline is at column 0"), std::string::npos);
}

// The text screens' meaning: the menu item under the bar, the chooser entry
// under the highlight, the form field with what is typed in it.
TEST(Readout, TheTextScreensMeaningFollowsTheKeys) {
  Folder f;
  auto args = f.Args("{Down}{Enter}{Right}{Enter}12:3{snap form}{Esc}{Esc}{Esc}");
  args.insert(args.end(), {"--readout", (f.Dir() / "readout.jsonl").string()});
  auto run = scenario::RunHeadless(args, "readout-text");
  std::vector<std::pair<std::string, std::string>> seen;
  for (const json& r : Lines(f.Dir() / "readout.jsonl")) seen.emplace_back(r["screen"], r["line"]);
  const std::vector<std::pair<std::string, std::string>> wanted = {
      {"menu", "Главное меню: Регистрация ЭКГ"},
      {"menu", "Главное меню: Анализ ранее снятой экг"},
      {"chooser", "NORM75.CAR"},
      {"form", "Введите текущее время: 12:3. Установленно: (09:58)"},
  };
  for (const auto& w : wanted)
    EXPECT_NE(std::find(seen.begin(), seen.end(), w), seen.end()) << w.first << ": " << w.second;
  const json snap = json::parse(run.Json("form"))["readout"];
  EXPECT_EQ(snap["screen"], "form");
  EXPECT_TRUE(snap["cursor_sample"].is_null());
  EXPECT_TRUE(snap["warning"].is_null());
}

TEST(Readout, AReadoutFileThatCannotBeMadeIsBadInputAndNothingRuns) {
  Folder f;
  auto args = f.Args("{Esc}");
  args.insert(args.end(), {"--readout", (f.Dir() / "missing" / "r.jsonl").string()});
  auto run = scenario::RunHeadless(args, "readout-bad");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find("--readout"), std::string::npos);
  EXPECT_FALSE(run.Has("final"));
}

// A readout file that stops taking lines (a full disk) is said once and the
// run goes on to its normal end.
TEST(Readout, AReadoutFileThatFillsUpIsSaidOnceAndTheRunGoesOn) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Folder f;
  auto args = f.Args("{Down}{Up}{Down}{Esc}");
  args.insert(args.end(), {"--readout", "/dev/full"});
  auto run = scenario::RunHeadless(args, "readout-full");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find("the readout is no longer written"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("Нормальное завершение"), std::string::npos);
}

// What --speak says: the menu item under the bar and the chooser entry in
// Russian, the readout in English, the results rows one after another.
TEST(Readout, SpeakSaysTheScreensMeaningAndTheReadoutToTheSpeechServer) {
  Folder f;
  scenario::SsipListener listener(f.Dir() / "speech.sock");
  ASSERT_TRUE(listener.Ok());
  setenv("SPEECHD_ADDRESS", listener.Address().c_str(), 1);
  auto args = f.Args(kToIntervals + Spaces(2) + "PPPP{Space}PPPPP{Space}{Esc}{Esc}");
  args.push_back("--speak");
  auto run = scenario::RunHeadless(args, "speak");
  unsetenv("SPEECHD_ADDRESS");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto said = listener.Messages();
  auto find = [&](const std::string& text) {
    return std::find_if(said.begin(), said.end(), [&](const scenario::Spoken& s) { return s.text == text; });
  };
  auto menu = find("Главное меню: Анализ ранее снятой экг");
  ASSERT_NE(menu, said.end());
  EXPECT_EQ(menu->language, "ru");
  EXPECT_EQ(menu->priority, "text");
  ASSERT_NE(find("NORM75.CAR"), said.end());
  auto cursor = std::find_if(said.begin(), said.end(), [](const scenario::Spoken& s) {
    return s.text.rfind("Interval P-Q (1/4), sample 6,", 0) == 0;
  });
  ASSERT_NE(cursor, said.end());
  EXPECT_EQ(cursor->language, "en");
  auto row = find("P - Q: 0.00 сек, норма до 0,2");
  ASSERT_NE(row, said.end());
  EXPECT_EQ(row->priority, "message");  // the rows are said in turn, none cut off
}

TEST(Readout, AMissingOrDyingSpeechServerIsSaidOnceAndTheRunGoesOn) {
  for (int hangUpAfter : {-1, 2}) {
    Folder f;
    std::optional<scenario::SsipListener> listener;
    if (hangUpAfter > 0) listener.emplace(f.Dir() / "speech.sock", hangUpAfter);
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + (f.Dir() / "speech.sock").string()).c_str(), 1);
    auto args = f.Args("{Down}{Up}{Down}{Up}{Down}{Enter}{Esc}{Esc}");
    args.push_back("--speak");
    auto run = scenario::RunHeadless(args, "speak-gone");
    unsetenv("SPEECHD_ADDRESS");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(hangUpAfter > 0 ? "no more speech" : "no speech"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("Нормальное завершение"), std::string::npos);
  }
}

// An R-R started late on the strip: once the cursor has gone past the right
// end, the readout says the R-R cannot fit and how far the cursors reach
// from that start; an interval other than R-R that wraps is not warned so.
TEST(Readout, AnRRThatCannotFitInTheCursorsSpanIsWarnedOf) {
  Folder f;
  auto args = f.Args(kToIntervals + Spaces(5) + "N" + Spaces(280) + "P" + "PP" + Spaces(196) + "N" + Spaces(80) +
                     "{Esc}{Esc}");
  args.insert(args.end(), {"--readout", (f.Dir() / "readout.jsonl").string()});
  auto run = scenario::RunHeadless(args, "readout-rr");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  int rr = 0;
  for (const json& r : Lines(f.Dir() / "readout.jsonl")) {
    const std::string warning = r["warning"].is_string() ? r["warning"].get<std::string>() : "";
    if (warning.find("R-R cannot fit") == std::string::npos) continue;
    ++rr;
    EXPECT_EQ(r["measuring"], "R-R") << r.dump();
    EXPECT_NE(warning.find("from its start at sample 200 the cursors reach 0.46 s at most (to sample 279)"),
              std::string::npos)
        << warning;
    EXPECT_NE(warning.find("none holds one past 1.59 s"), std::string::npos) << warning;
  }
  EXPECT_GT(rr, 0) << "no readout warned of the R-R";
}

namespace {
// A socket that takes connections into its backlog and never accepts one:
// a speech server that never answers.
struct SilentServer {
  int fd = -1;
  std::filesystem::path path;
  explicit SilentServer(const std::filesystem::path& p) : path(p) {
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
      close(fd);
      fd = -1;
    }
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + path.string()).c_str(), 1);
  }
  ~SilentServer() {
    unsetenv("SPEECHD_ADDRESS");
    if (fd >= 0) close(fd);
  }
};
}  // namespace

// A speech server that takes the connection and never answers (a hung one,
// or anything else listening on its socket) is said once: at the end of a
// short run, and while a run goes on speaking past the wait for an answer.
TEST(Readout, ASpeechServerThatNeverAnswersIsSaidOnce) {
  {
    Folder f;
    SilentServer server(f.Dir() / "silent.sock");
    ASSERT_GE(server.fd, 0);
    auto args = f.Args("{Down}{Up}{Esc}");
    args.push_back("--speak");
    auto run = scenario::RunHeadless(args, "speak-silent");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("speech-dispatcher does not answer"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("Нормальное завершение"), std::string::npos);
  }
  Folder f;
  SilentServer server(f.Dir() / "silent.sock");
  ASSERT_GE(server.fd, 0);
  std::vector<std::string> said;
  {
    SpeechOut speech([&](const std::string& why) { said.push_back(why); });
    speech.Say({"first", "en", false});
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // past the wait for an answer
    speech.Say({"second", "en", false});
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("speech-dispatcher does not answer"), std::string::npos) << said[0];
  }
  EXPECT_EQ(said.size(), 1u) << "said again at the end";
}
