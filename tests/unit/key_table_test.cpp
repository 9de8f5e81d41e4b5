// The key table the window and the web page share: key positions by the
// browser's names and by USB usage, the keypad with and without Num Lock,
// Ctrl with letters in either layout, Ctrl-Break, and typed text.
#include "host/common/key_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp866.h"

namespace {

using Kind = KeyEvent::Kind;

struct Case {
  std::string code;  // KeyboardEvent.code
  char latin;
  bool ctrl, alt, numLock;
  std::optional<KeyEvent> want;
};

KeyEvent Ext(std::uint8_t scan) { return {Kind::Extended, scan}; }
KeyEvent Chr(std::uint8_t code) { return {Kind::Char, code}; }

TEST(KeyTable, TranslatesKeyPositions) {
  const Case cases[] = {
      {"ArrowUp", 0, false, false, false, Ext(72)},
      {"ArrowLeft", 0, false, false, false, Ext(75)},
      {"PageDown", 0, false, false, false, Ext(81)},
      {"Delete", 0, false, false, false, Ext(83)},
      {"F1", 0, false, false, false, Ext(59)},
      {"F5", 0, false, false, false, Ext(63)},
      {"F10", 0, false, false, false, Ext(68)},
      {"Enter", 0, false, false, false, Chr(13)},
      {"NumpadEnter", 0, false, false, false, Chr(13)},
      {"Escape", 0, false, false, false, Chr(27)},
      {"Backspace", 0, false, false, false, Chr(8)},
      {"Tab", 0, false, false, false, Chr(9)},
      // The keypad moves the cursor without Num Lock and types digits with it.
      {"Numpad8", 0, false, false, false, Ext(72)},
      {"Numpad3", 0, false, false, false, Ext(81)},
      {"NumpadDecimal", 0, false, false, false, Ext(83)},
      {"Numpad8", 0, false, false, true, std::nullopt},
      // Ctrl with a letter: the Latin layout's letter, else the position.
      {"KeyA", 'a', true, false, false, Chr(1)},
      {"KeyQ", 'a', true, false, false, Chr(1)},  // a French keyboard's A
      {"KeyZ", 0, true, false, false, Chr(26)},   // Cyrillic typed: by position
      {"KeyA", 'a', true, true, false, std::nullopt},  // AltGr makes text
      {"KeyA", 'a', false, false, false, std::nullopt},  // typed text
      {"Pause", 0, true, false, false, KeyEvent{Kind::Break, 0}},
      {"Pause", 0, false, false, false, std::nullopt},
      {"F11", 0, false, false, false, std::nullopt},
      {"ShiftLeft", 0, false, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    KeyPress press{UsageOfKeyCode(c.code), c.latin, c.ctrl, c.alt, c.numLock};
    auto got = TranslateKeyPress(press);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.code;
    if (got) {
      EXPECT_EQ(got->kind, c.want->kind) << c.code;
      EXPECT_EQ(got->value, c.want->value) << c.code;
    }
  }
}

TEST(KeyTable, NamesPositionsByUsbUsage) {
  EXPECT_EQ(UsageOfKeyCode("KeyA"), KeyUsage::A);
  EXPECT_EQ(UsageOfKeyCode("KeyZ"), KeyUsage::Z);
  EXPECT_EQ(UsageOfKeyCode("Numpad0"), KeyUsage::Keypad0);
  EXPECT_EQ(UsageOfKeyCode("Key"), KeyUsage::None);
  EXPECT_EQ(UsageOfKeyCode("Keya"), KeyUsage::None);
  EXPECT_EQ(UsageOfKeyCode(""), KeyUsage::None);
  // The window hands SDL's scancode over as the usage.
  EXPECT_EQ(TranslateKeyPress({static_cast<KeyUsage>(82), 0, false, false, false})->value, 72);
}

TEST(KeyTable, TypedTextBecomesCodePage866) {
  std::deque<KeyEvent> out;
  TranslateText("Ж ё№\t\x7f€a", out);
  const std::string_view want = "Ж ё№a"_cp;
  ASSERT_EQ(out.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(out[i].kind, Kind::Char);
    EXPECT_EQ(out[i].value, static_cast<std::uint8_t>(want[i]));
  }
}

}  // namespace
