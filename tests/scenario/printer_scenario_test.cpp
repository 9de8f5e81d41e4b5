// The printer port through velmor-headless: F10 on the results screen, the
// spool file and its pictures, --printer, and printer faults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scenario/headless_run.h"
#include "scenario/snapshot_png.h"

using scenario::RunHeadless;

namespace {
// The exact length of one printout: 3 opening bytes, then 60 stretches of 647, so 38823 in all.
// The tests compare whole sizes, so one byte lost or added fails them.
constexpr std::size_t kScreenBytes = 3 + 60 * 647;

// A folder of its own holding the sample, which the run sees as drive C, home and current
// directory. A printout without --printer therefore lands here, beside its pictures.
struct Analysis {
  std::filesystem::path dir;
  std::string keys;  // up to the results screen, with a snapshot of it
  explicit Analysis(const std::string& tag) : dir(scenario::TempDir(tag)) {
    std::filesystem::copy_file(std::filesystem::path(VELMOR_SOURCE_DIR) / "samples/NORM75.CAR", dir / "NORM75.CAR");
    std::string out = (dir / "keys").string();
    // EXPECT, since ASSERT returns and cannot be used in a constructor: a failing script is
    // recorded, and construction still goes on.
    EXPECT_EQ(std::system(("bash " + scenario::Quote(std::string(VELMOR_SOURCE_DIR) + "/scripts/analysis_keys.sh") +
                           " snaps > " + scenario::Quote(out)).c_str()),
              0);
    keys = scenario::ReadFile(out);
    // The key file lies on what will be drive C, so it goes before any run starts.
    std::filesystem::remove(dir / "keys");
    // The script ends on the results screen with Enter, Esc, Esc.
    keys = keys.substr(0, keys.find("{snap results}") + 14);
  }
  ~Analysis() { std::filesystem::remove_all(dir); }
  // The tail is typed with the results screen up, so it must also hold the Esc keys that leave the
  // program. Extra options go last, after the value of --keys.
  std::vector<std::string> Args(const std::string& tail, std::vector<std::string> more = {}) const {
    std::vector<std::string> a{"--drive", "C=" + dir.string(), "--home", dir.string(), "--cwd", dir.string(),
                               "--clock", "1998-03-05 09:58:00", "--keys", keys + tail};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
};

TEST(PrinterScenario, F10PrintsTheResultsScreenAndItsPictureIsTheScreensDots) {
  Analysis a("print");
  // F10, and D, which shares its code.
  auto r = RunHeadless(a.Args("{F10}D{Esc}{Esc}"), "print");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string spool = scenario::ReadFile(a.dir / "printer.prn");
  ASSERT_EQ(spool.size(), 2 * kScreenBytes);
  EXPECT_EQ(spool.substr(0, 8), std::string("\x1b\x33\x18\x1b*\x04\x80\x02", 8));
  // Two keys, two printouts in one spool: the second follows the first and repeats it byte for
  // byte.
  EXPECT_EQ(spool.substr(0, kScreenBytes), spool.substr(kScreenBytes));

  const scenario::Indexed screen = scenario::ReadPng(r.snaps / "results.png");
  ASSERT_EQ(screen.width, 640);
  for (const char* name : {"printer-0001.png", "printer-0002.png"}) {
    const scenario::Indexed page = scenario::ReadPng(a.dir / name);
    ASSERT_EQ(page.width, 640) << name;
    ASSERT_EQ(page.height, 480) << name;
    int dots = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        // Any colour but index 0 on the screen must print as a black dot, so colours are not told
        // apart on paper.
        const bool dot = page.palette[page.At(x, y)].red == 0;  // black
        ASSERT_EQ(dot, screen.At(x, y) != 0) << name << " (" << x << ", " << y << ")";
        dots += dot;
      }
    // Two blank or two solid pictures would also match each other; a count strictly between 0 and
    // 307200 rules both out.
    EXPECT_GT(dots, 0);
    EXPECT_LT(dots, 640 * 480);
  }
  EXPECT_FALSE(std::filesystem::exists(a.dir / "printer-0003.png"));
  std::filesystem::remove_all(r.snaps);
}

TEST(PrinterScenario, APrinterFaultStopsTheProgramWithItsRunTimeError) {
  Analysis a("print-fault");
  // The reference for the cut-off printouts below. It goes to a named file, which leaves no
  // numbered picture, so the faulty runs start at 0001.
  auto clean = RunHeadless(a.Args("{F10}{Esc}{Esc}", {"--printer", (a.dir / "clean.prn").string()}), "print-clean");
  const std::string whole = scenario::ReadFile(a.dir / "clean.prn");
  ASSERT_EQ(whole.size(), kScreenBytes) << clean.err;
  std::filesystem::remove_all(clean.snaps);

  struct Case {
    const char* fault;
    // Expected twice: as the exit code and as the number in the run-time error message.
    int code;
    std::size_t accepted;  // bytes that reached the spool file
  };
  // 700 bytes end inside the first band.
  const Case cases[] = {{"offline@0", 160, 0}, {"paperout@0", 159, 0}, {"paperout@5", 159, 5}, {"offline@700", 160, 700}};
  for (const Case& c : cases) {
    // Each case starts without a spool, so the bytes compared come from its own run; paperout@5
    // must leave exactly the first 5 of the reference.
    std::filesystem::remove(a.dir / "printer.prn");
    auto r = RunHeadless(a.Args("{F10}{Esc}{Esc}", {"--printer-fault", c.fault}), "print-fault");
    EXPECT_EQ(r.exitCode, c.code) << c.fault << r.err;
    EXPECT_NE(r.out.find("Runtime error " + std::to_string(c.code) + " at "), std::string::npos) << r.out;
    EXPECT_EQ(scenario::ReadFile(a.dir / "printer.prn"), whole.substr(0, c.accepted)) << c.fault;
    // The program stopped on the results screen: the user's screen is not back.
    EXPECT_NE(r.Json("final").find("\"mode\": \"graphics\""), std::string::npos) << c.fault;
    std::filesystem::remove_all(r.snaps);
  }
  // Only the printout that got a band under way left a picture.
  EXPECT_TRUE(std::filesystem::exists(a.dir / "printer-0001.png"));
  // Pictures are not cleared between cases, so the lack of a second one shows that three of the
  // four runs made none.
  EXPECT_FALSE(std::filesystem::exists(a.dir / "printer-0002.png"));
}

TEST(PrinterScenario, PrinterNamesAFileOrDeviceInsteadOfTheSpool) {
  Analysis a("print-file");
  auto out = scenario::TempDir("print-file-out");
  auto r = RunHeadless(a.Args("{F10}{Esc}{Esc}", {"--printer", (out / "lpt.bin").string()}), "print-file");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(scenario::ReadFile(out / "lpt.bin").size(), kScreenBytes);
  EXPECT_FALSE(std::filesystem::exists(a.dir / "printer.prn"));
  EXPECT_FALSE(std::filesystem::exists(a.dir / "printer-0001.png"));
  std::filesystem::remove_all(r.snaps);

  // A device that is full is out of paper.
  r = RunHeadless(a.Args("{F10}{Esc}{Esc}", {"--printer", "/dev/full"}), "print-full");
  EXPECT_EQ(r.exitCode, 159) << r.err;
  std::filesystem::remove_all(r.snaps);
  std::filesystem::remove_all(out);
}

TEST(PrinterScenario, BadPrinterOptionsAreBadInput) {
  const std::vector<std::vector<std::string>> bad = {
      {"--printer", "/no/such/dir/lpt.bin"}, {"--printer", "/tmp"}, {"--printer", "/tmp/"},
      {"--printer-fault", "offline"},        {"--printer-fault", "jam@3"}, {"--printer-fault", "paperout@-1"},
      {"--printer-fault", "offline@"},       {"--printer-fault"}};
  for (const auto& args : bad) {
    std::vector<std::string> all = args;
    // Put in front so that the last case keeps --printer-fault as the final argument; with --keys
    // after it, that word could be taken for its value.
    all.insert(all.begin(), {"--keys", "{Esc}"});
    auto r = RunHeadless(all, "print-bad");
    EXPECT_EQ(r.exitCode, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    // One newline means one line of complaint, with no usage text or second message after it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    std::filesystem::remove_all(r.snaps);
  }
}
}  // namespace
