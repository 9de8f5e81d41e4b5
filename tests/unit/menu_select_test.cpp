// The menu selector: bar movement, wrap-around, Enter and Esc, the keys that
// do nothing, and a code left pending by an earlier wait.
#include <gtest/gtest.h>

#include "test_host.h"
#include "textui/key_input.h"
#include "textui/menu_select.h"

namespace {
MenuItems FiveItems() {
  MenuItems items;
  for (int k = 1; k <= 5; ++k) items[k] = std::string(27, static_cast<char>('0' + k));
  return items;
}

int RunMenu(TestPc& t) { return MenuSelect(t.pc, 1, FiveItems(), 5, 28, 12, 0x1E, 0x2F, " Главное  меню "_cp); }

std::uint8_t RowAttr(const Pc& pc, int row1) { return PeekAttr(pc, (row1 - 1) * 80 + 27); }
}  // namespace

TEST(MenuSelect, ResultsForKeySequences) {
  struct Case {
    const char* name;
    std::vector<KeyEvent> keys;
    int result;
  };
  using K = KeyEvent::Kind;
  const std::vector<Case> cases = {
      {"enter", {{K::Char, 13}}, 1},
      {"down enter", {{K::Extended, 80}, {K::Char, 13}}, 2},
      {"up wraps to last", {{K::Extended, 72}, {K::Char, 13}}, 5},
      {"down wraps to first", {{K::Extended, 72}, {K::Extended, 80}, {K::Char, 13}}, 1},
      {"plain P and H", {{K::Char, 'P'}, {K::Char, 'P'}, {K::Char, 'H'}, {K::Char, 13}}, 2},
      {"esc", {{K::Extended, 80}, {K::Char, 27}}, 0},
      {"other keys do nothing",
       {{K::Char, 'p'}, {K::Char, static_cast<std::uint8_t>("Р"_cp[0])}, {K::Extended, 71},
        {K::Extended, 79}, {K::Extended, 73}, {K::Extended, 81}, {K::Char, '2'}, {K::Char, 13}},
       1},
  };
  for (const Case& c : cases) {
    TestPc t;
    for (auto k : c.keys) t.host.keys.push_back(k);
    EXPECT_EQ(RunMenu(t), c.result) << c.name;
  }
}

TEST(MenuSelect, BarRecoloursRowsAndKeepsText) {
  TestPc t;
  t.host.Extended(80);
  t.host.Press(13);
  EXPECT_EQ(RunMenu(t), 2);
  EXPECT_EQ(RowAttr(t.pc, 12), 0x1E);
  EXPECT_EQ(RowAttr(t.pc, 13), 0x2F);
  EXPECT_EQ(PeekAttr(t.pc, 12 * 80 + 53), 0x2F);  // column 54
  EXPECT_EQ(PeekAttr(t.pc, 12 * 80 + 54), 0x1F);  // the right border is not part of the bar
  EXPECT_EQ(PeekChar(t.pc, 12 * 80 + 27), '2');
  // What the selector leaves: background of normal, old foreground, blink set.
  EXPECT_EQ(t.pc.console.attr, 0x97);
}

TEST(MenuSelect, PendingScanCodeFromAWaitIsTheFirstKey) {
  TestPc t;
  t.host.Extended(72);  // WaitKey takes the 0 and leaves 72
  WaitKey(t.pc);
  t.host.Press(13);
  EXPECT_EQ(RunMenu(t), 5);
}

TEST(PaintBar, ZeroSizeStillColoursOneCell) {
  TestPc t;
  PaintBar(t.pc, 3, 4, 0, 0, 0x4E);
  EXPECT_EQ(PeekAttr(t.pc, 2 * 80 + 3), 0x4E);
  EXPECT_EQ(PeekAttr(t.pc, 2 * 80 + 4), 0x07);
  EXPECT_EQ(WhereX(t.pc), 4);
  EXPECT_EQ(WhereY(t.pc), 3);
}
