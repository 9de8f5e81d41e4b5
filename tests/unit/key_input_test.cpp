// Key waits, cursor shapes and the line input with its editing and recall
// keys.
#include <gtest/gtest.h>

#include "test_host.h"
#include "textui/key_input.h"

namespace {
std::string Read(TestPc& t, int x = 10, int y = 5) {
  std::string text;
  ReadAt(t.pc, x, y, 14, text);
  return text;
}
std::string RowText(const Pc& pc, int row1, int col1, int len) {
  std::string s;
  for (int i = 0; i < len; ++i) s += static_cast<char>(PeekChar(pc, (row1 - 1) * 80 + col1 - 1 + i));
  return s;
}
}  // namespace

TEST(WaitKey, LeavesTheScanCodeOfAnExtendedKeyPending) {
  TestPc t;
  t.host.Extended(68);
  WaitKey(t.pc);
  EXPECT_TRUE(KeyPressed(t.pc));
  EXPECT_EQ(KeyRead(t.pc), 68);
}

TEST(Cursor, OffHidesAndOnIsTheUnderline) {
  TestPc t;
  CursorOff(t.pc);
  EXPECT_FALSE(CursorVisible(t.pc.display));
  EXPECT_EQ(t.pc.display.cursorStart, 0x20);
  CursorOn(t.pc);
  EXPECT_TRUE(CursorVisible(t.pc.display));
  EXPECT_EQ(t.pc.display.cursorStart, 6);
  EXPECT_EQ(t.pc.display.cursorEnd, 7);
}

TEST(ReadAt, EchoesInColourAndEndsBelow) {
  TestPc t;
  t.pc.console.attr = 0x17;
  t.host.Type("Иванов");
  t.host.Press(13);
  EXPECT_EQ(Read(t), "Иванов"_cp);
  EXPECT_EQ(RowText(t.pc, 5, 10, 6), std::string("Иванов"_cp));
  EXPECT_EQ(PeekAttr(t.pc, 4 * 80 + 9), 0x1E);
  EXPECT_EQ(WhereX(t.pc), 1);
  EXPECT_EQ(WhereY(t.pc), 6);
  EXPECT_EQ(t.pc.console.attr, 0x97);  // the old attribute comes back as a foreground
}

TEST(ReadAt, EditingKeys) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> codes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"enter at once", {13}, ""},
      {"backspace", {'a', 'b', 8, 'c', 13}, "ac"},
      {"ctrl-s like backspace", {'a', 'b', 19, 13}, "a"},
      {"backspace on empty", {8, 8, 'x', 13}, "x"},
      {"esc empties and input goes on", {'a', 'b', 27, 'c', 13}, "c"},
      {"ctrl-a like esc", {'a', 'b', 1, 13}, ""},
      {"ctrl-z and other controls ignored", {'a', 26, 2, 9, 'b', 13}, "ab"},
      {"blanks kept", {' ', ' ', 13}, "  "},
  };
  for (const Case& c : cases) {
    TestPc t;
    for (auto code : c.codes) t.host.Press(code);
    EXPECT_EQ(Read(t), c.expected) << c.name;
  }
}

TEST(ReadAt, ExtendedKeysHaveNoEffect) {
  TestPc t;
  t.host.Press('a');
  t.host.Extended(75);  // the 0 and the held-back 75 ("K") must not enter the line
  t.host.Extended(59);
  t.host.Press('b');
  t.host.Press(13);
  EXPECT_EQ(Read(t), "ab");
}

TEST(ReadAt, ScanCodeLeftByWaitKeyDoesNotEnterTheLine) {
  TestPc t;
  t.host.Extended(77);
  WaitKey(t.pc);
  t.host.Press('z');
  t.host.Press(13);
  EXPECT_EQ(Read(t), "z");
}

TEST(ReadAt, HoldsAtMost126Characters) {
  TestPc t;
  for (int i = 0; i < 130; ++i) t.host.Press(static_cast<std::uint8_t>('a' + i % 26));
  t.host.Press(13);
  std::string text = Read(t, 1, 3);
  ASSERT_EQ(text.size(), 126u);
  EXPECT_EQ(text.back(), static_cast<char>('a' + 125 % 26));
}

TEST(ReadAt, RecallKeysBringBackThePreviousLine) {
  TestPc t;
  t.host.Type("Петров");
  t.host.Press(13);
  EXPECT_EQ(Read(t), "Петров"_cp);

  t.host.Press(6);  // Ctrl-F
  t.host.Press(13);
  EXPECT_EQ(Read(t), "Петров"_cp);

  t.host.Type("С");
  t.host.Press(6);
  t.host.Press(13);
  EXPECT_EQ(Read(t), "Сетров"_cp);

  t.host.Press(4);  // Ctrl-D twice: two characters
  t.host.Press(4);
  t.host.Press(13);
  EXPECT_EQ(Read(t), "Се"_cp);
}

TEST(ReadAt, RecallAtTheFirstInputGivesNothing) {
  TestPc t;
  t.host.Press(6);
  t.host.Press(4);
  t.host.Press(13);
  EXPECT_EQ(Read(t), "");
}
