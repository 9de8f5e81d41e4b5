// The headless runner's public contract: options, key script, snapshots and
// exit codes, as users' scripts rely on them.
#include <gtest/gtest.h>

#include "scenario/headless_run.h"

using scenario::RunHeadless;

TEST(HeadlessContract, BadInputIsRefusedWithExitCodeTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--keys", "{Bogus}"},
      {"--keys", "{wait x}"},
      // Waits that would wrap the clock round (found by the key-script fuzzer).
      {"--keys", "{wait 18446744073709551615}x{wait 1}{snap a}"},
      {"--keys", "{#256}"},
      {"--keys", "{snap ../escape}"},
      {"--keys", "{Enter"},
      {"--frobnicate"},
      {"--drive", "D=/no/such/dir/anywhere"},
      {"--clock", "1998-02-30 10:00:00"},
      {"--clock", "yesterday"},
      {"--mhz", "many"},
  };
  for (const auto& args : cases) {
    auto r = RunHeadless(args);
    EXPECT_EQ(r.exitCode, 2) << args.back();
    EXPECT_EQ(r.out, "") << args.back();
    EXPECT_NE(r.err.find("velmor-headless: "), std::string::npos) << args.back();
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(r.Has("final")) << args.back();
  }
}

TEST(HeadlessContract, ScriptRunningOutWhileWaitingExits250WithFinal) {
  auto r = RunHeadless({"--keys", "{Down}"});
  EXPECT_EQ(r.exitCode, 250);
  EXPECT_TRUE(r.Has("final"));
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.Attr("final", 27, 12), 0x2F);
}

TEST(HeadlessContract, SnapshotFilesAndJson) {
  auto r = RunHeadless({"--keys", "{wait 2500}{snap late}{Esc}", "--clock", "2001-12-31 23:59:59"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* ext : {".txt", ".attr", ".png", ".json"})
    EXPECT_TRUE(std::filesystem::exists(r.snaps / (std::string("late") + ext))) << ext;
  // The fields stand as they always did, in their order; the readout follows.
  const std::string json = r.Json("late");
  const std::string fields =
      "{\"mode\": \"text\", \"cursor\": [54, 12], \"cursor_visible\": false, \"attr\": 151, "
      "\"clock\": \"00:00:01\", \"readout\": {\"screen\": \"menu\", ";
  EXPECT_EQ(json.substr(0, fields.size()), fields);
  EXPECT_EQ(json.substr(json.size() - 3), "}}\n");
  std::string attr = scenario::ReadFile(r.snaps / "late.attr");
  EXPECT_EQ(attr.size(), 25u * 161u);
  EXPECT_EQ(attr.substr(0, 4), "7474");
  // The clock ran over midnight, and the termination line shows the drawing time.
  EXPECT_NE(r.out.find("завершение - 23:59"), std::string::npos);
}

TEST(HeadlessContract, CtrlBreakEndsWith255AndCaret) {
  auto r = RunHeadless({"--keys", "{Break}"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.out.find("^C\n"), std::string::npos);
  EXPECT_TRUE(r.Has("final"));
}

TEST(HeadlessContract, RawCodesAndBraceToken) {
  // {#0}{#80} is the Down arrow by hand; {{} types "{", which the menu ignores.
  auto r = RunHeadless({"--keys", "{{}{#0}{#80}{snap m}{Esc}"});
  EXPECT_EQ(r.Attr("m", 27, 12), 0x2F);
}

TEST(HeadlessContract, KeysFileSkipsNewlines) {
  auto dir = scenario::TempDir("keys");
  std::ofstream(dir / "keys.txt") << "{Down}\n{Down}\r\n{snap m}\n{Esc}\n";
  auto r = RunHeadless({"--keys-file", (dir / "keys.txt").string()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.Attr("m", 27, 13), 0x2F);
}
