// Start-up, the main screen, the main menu, the board message and the exit,
// driven through velmor-headless as a user's script would.
#include <gtest/gtest.h>

#include "scenario/headless_run.h"

using scenario::RunHeadless;

namespace {
const std::string kClock = "1998-03-05 09:58:00";
}

TEST(Startup, EscGreetsRestoresTheScreenAndSaysGoodbye) {
  auto r = RunHeadless({"--keys", "{Esc}", "--clock", kClock, "--cpu", "80486DX", "--mhz", "33"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "■ Velmor 1.7  (c) 1998 г. Velmor Медсистемы\n"
            "■ Обнаружен: 80486DX, 33MHz\n"
            "■ Нормальное завершение - 09:58\n");
  EXPECT_EQ(r.Row("final", 1).rfind("■ Velmor 1.7", 0), 0u);
  EXPECT_EQ(r.Row("final", 2).rfind("■ Обнаружен: 80486DX, 33MHz   ", 0), 0u);
  EXPECT_EQ(r.Row("final", 3).rfind("■ Нормальное завершение - 09:58   ", 0), 0u);
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) ASSERT_EQ(r.Attr("final", col, row), 0x07) << col << "," << row;
}

TEST(Startup, ItemFiveEndsLikeEsc) {
  auto esc = RunHeadless({"--keys", "{Esc}", "--clock", kClock, "--cpu", "X", "--mhz", "1"});
  auto five = RunHeadless({"--keys", "{Up}{Enter}", "--clock", kClock, "--cpu", "X", "--mhz", "1"});
  EXPECT_EQ(five.exitCode, 0);
  EXPECT_EQ(five.out, esc.out);
  EXPECT_EQ(scenario::ReadFile(five.snaps / "final.txt"), scenario::ReadFile(esc.snaps / "final.txt"));
}

TEST(Startup, MainScreenCellByCell) {
  auto r = RunHeadless({"--keys", "{snap menu}{Esc}", "--clock", kClock});
  ASSERT_TRUE(r.Has("menu"));
  // Bars, title and memory figure.
  EXPECT_EQ(r.Row("menu", 1).substr(0, 1), " ");
  EXPECT_NE(r.Row("menu", 1).find("RAM: 531 Kb"), std::string::npos);
  EXPECT_EQ(r.Row("menu", 1).rfind(" Velmor 1.7  Электрокардиографическая рабочая станция   RAM:", 0), 0u);
  EXPECT_EQ(r.Row("menu", 6), "░░░░░░░░░░░░░║          (c) 1998 г. - Velmor Медсистемы.          ║░░░░░░░░░░░░░");
  EXPECT_EQ(r.Attr("menu", 0, 0), 0x74);
  EXPECT_EQ(r.Attr("menu", 56, 0), 0x71);  // "RAM" in blue on light grey
  EXPECT_EQ(r.Attr("menu", 66, 0), 0x71);
  EXPECT_EQ(r.Attr("menu", 67, 0), 0x07);  // the rest of the bar
  EXPECT_EQ(r.Row("menu", 25),
            "█████С помощью курсорных клавиш выберите нужный пункт меню и нажмите ввод.██████");
  EXPECT_EQ(r.Attr("menu", 5, 24), 0x71);
  EXPECT_EQ(r.Attr("menu", 73, 24), 0x71);
  EXPECT_EQ(r.Attr("menu", 74, 24), 0x07);
  EXPECT_EQ(r.Attr("menu", 0, 1), 0x0F);
  // The title box with its shadow.
  EXPECT_EQ(r.Row("menu", 4), "░░░░░░░░░░░░░╔════════════════════════════════════════════════════╗░░░░░░░░░░░░░");
  EXPECT_EQ(r.Row("menu", 5), "░░░░░░░░░░░░░║      Электрокардиографическая система ver 1.7      ║░░░░░░░░░░░░░");
  EXPECT_EQ(r.Attr("menu", 20, 4), 0x1A);
  EXPECT_EQ(r.Attr("menu", 24, 5), 0x1F);
  EXPECT_EQ(r.Attr("menu", 67, 4), 0x07);
  EXPECT_EQ(r.Attr("menu", 68, 7), 0x07);
  EXPECT_EQ(r.Attr("menu", 69, 7), 0x0F);
  EXPECT_EQ(r.Attr("menu", 15, 7), 0x07);
  EXPECT_EQ(r.Attr("menu", 14, 7), 0x0F);
  // The menu: box (27,11)-(55,17), items, bar on item 1.
  EXPECT_EQ(r.Row("menu", 11), "░░░░░░░░░░░░░░░░░░░░░░░░░░╔══════ Главное  меню ══════╗░░░░░░░░░░░░░░░░░░░░░░░░░");
  EXPECT_EQ(r.Row("menu", 12), "░░░░░░░░░░░░░░░░░░░░░░░░░░║      Регистрация ЭКГ      ║░░░░░░░░░░░░░░░░░░░░░░░░░");
  EXPECT_EQ(r.Row("menu", 16), "░░░░░░░░░░░░░░░░░░░░░░░░░░║    Выход из программы     ║░░░░░░░░░░░░░░░░░░░░░░░░░");
  EXPECT_EQ(r.Attr("menu", 27, 11), 0x2F);
  EXPECT_EQ(r.Attr("menu", 53, 11), 0x2F);
  EXPECT_EQ(r.Attr("menu", 27, 12), 0x1E);
  EXPECT_EQ(r.Attr("menu", 26, 11), 0x1F);
  EXPECT_EQ(r.Attr("menu", 55, 12), 0x07);
  EXPECT_EQ(r.Attr("menu", 56, 17), 0x07);
  EXPECT_EQ(r.Attr("menu", 28, 17), 0x07);
  EXPECT_EQ(r.Attr("menu", 27, 17), 0x0F);
  EXPECT_NE(r.Json("menu").find("\"cursor_visible\": false"), std::string::npos);
  EXPECT_NE(r.Json("menu").find("\"mode\": \"text\""), std::string::npos);
}

TEST(Startup, MemoryFigureFollowsTheFreeMemory) {
  // The saved user screen takes 4008 bytes of the arena.
  auto big = RunHeadless({"--keys", "{snap m}{Esc}", "--heap", std::to_string(480000 + 4008)});
  EXPECT_NE(big.Row("m", 1).find("RAM: 504 Kb"), std::string::npos);
  auto small = RunHeadless({"--keys", "{snap m}{Esc}", "--heap", std::to_string(75999 + 4008 - 7)});
  EXPECT_NE(small.Row("m", 1).find("RAM:  99 Kb"), std::string::npos) << small.Row("m", 1);
}

TEST(Startup, BoardMessageForItemsOneAndFour) {
  auto one = RunHeadless({"--keys", "{Enter}{snap msg}x{snap back}{Esc}"});
  auto four = RunHeadless({"--keys", "{Down}{Down}{Down}{Enter}{snap msg}{Esc}"});
  EXPECT_EQ(scenario::ReadFile(one.snaps / "msg.txt"), scenario::ReadFile(four.snaps / "msg.txt"));
  EXPECT_EQ(scenario::ReadFile(one.snaps / "msg.attr"), scenario::ReadFile(four.snaps / "msg.attr"));
  std::string shade;
  for (int i = 0; i < 80; ++i) shade += "░";
  EXPECT_EQ(one.Row("msg", 1), shade);
  EXPECT_EQ(one.Row("msg", 9).rfind("░░░░░░░░░░░░░░║     Проверьте", 0), 0u);
  EXPECT_NE(one.Row("msg", 9).find("Проверьте правильность подключения платы"), std::string::npos);
  EXPECT_NE(one.Row("msg", 11).find("║              АЦП к вашему компьютеру."), std::string::npos);
  EXPECT_EQ(one.Attr("msg", 14, 5), 0x4F);
  EXPECT_EQ(one.Attr("msg", 20, 8), 0x4F);
  EXPECT_EQ(one.Attr("msg", 0, 0), 0x0F);  // the bars are covered too
  // Back to a freshly drawn main screen with the bar on item 1.
  EXPECT_EQ(one.Attr("back", 27, 11), 0x2F);
  EXPECT_EQ(one.Attr("back", 27, 14), 0x1E);
  EXPECT_EQ(one.exitCode, 0);
}

TEST(Startup, ExtendedKeyAtTheBoardMessageLeavesItsScanCodeForTheMenu) {
  struct Case {
    const char* key;
    int barRow;  // 0-based
  };
  for (Case c : {Case{"{Up}", 15}, Case{"{Down}", 12}}) {
    auto r = RunHeadless({"--keys", std::string("{Enter}") + c.key + "{snap m}{Esc}"});
    EXPECT_EQ(r.Attr("m", 27, c.barRow), 0x2F) << c.key;
    EXPECT_EQ(r.Attr("m", 27, 11), c.barRow == 11 ? 0x2F : 0x1E) << c.key;
  }
}

TEST(Startup, TerminationLineHasTheTimeOfTheLastDrawing) {
  auto r = RunHeadless({"--keys", "{wait 300000}{Esc}", "--clock", kClock});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("■ Нормальное завершение - 09:58\n"), std::string::npos) << r.out;
  auto again = RunHeadless({"--keys", "{Enter}{wait 300000}x{Esc}", "--clock", kClock});
  EXPECT_NE(again.out.find("■ Нормальное завершение - 10:03\n"), std::string::npos) << again.out;
}
