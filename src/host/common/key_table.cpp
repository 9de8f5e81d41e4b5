#include "host/common/key_table.h"

#include <array>

#include "platform/cp866.h"
#include "platform/key_codes.h"

namespace {

struct KeyRow {
  KeyUsage usage;
  std::string_view code;  // the browser's name of the position
  KeyEvent::Kind kind;
  std::uint8_t value;  // the scan code of an extended key, the code of an ordinary one
  bool keypad;         // a keypad key: only without Num Lock, which makes it type digits
};

constexpr KeyEvent::Kind kExt = KeyEvent::Kind::Extended;
constexpr KeyEvent::Kind kChr = KeyEvent::Kind::Char;

constexpr KeyUsage Offset(KeyUsage first, int by) {
  return static_cast<KeyUsage>(static_cast<int>(first) + by);
}

// Keys are looked up by where they are on the keyboard, as the PC's own scan
// codes were, so that the layout the user types in does not move them.
constexpr std::array kKeys = {
    KeyRow{KeyUsage::Up, "ArrowUp", kExt, key::kUp, false},
    KeyRow{KeyUsage::Down, "ArrowDown", kExt, key::kDown, false},
    KeyRow{KeyUsage::Left, "ArrowLeft", kExt, key::kLeft, false},
    KeyRow{KeyUsage::Right, "ArrowRight", kExt, key::kRight, false},
    KeyRow{KeyUsage::Home, "Home", kExt, key::kHome, false},
    KeyRow{KeyUsage::End, "End", kExt, key::kEnd, false},
    KeyRow{KeyUsage::PageUp, "PageUp", kExt, key::kPgUp, false},
    KeyRow{KeyUsage::PageDown, "PageDown", kExt, key::kPgDn, false},
    KeyRow{KeyUsage::Insert, "Insert", kExt, key::kIns, false},
    KeyRow{KeyUsage::Delete, "Delete", kExt, key::kDel, false},
    KeyRow{KeyUsage::F1, "F1", kExt, key::kF1, false},
    KeyRow{Offset(KeyUsage::F1, 1), "F2", kExt, key::kF2, false},
    KeyRow{Offset(KeyUsage::F1, 2), "F3", kExt, key::kF3, false},
    KeyRow{Offset(KeyUsage::F1, 3), "F4", kExt, key::kF4, false},
    KeyRow{Offset(KeyUsage::F1, 4), "F5", kExt, key::kF5, false},
    KeyRow{Offset(KeyUsage::F1, 5), "F6", kExt, key::kF6, false},
    KeyRow{Offset(KeyUsage::F1, 6), "F7", kExt, key::kF7, false},
    KeyRow{Offset(KeyUsage::F1, 7), "F8", kExt, key::kF8, false},
    KeyRow{Offset(KeyUsage::F1, 8), "F9", kExt, key::kF9, false},
    KeyRow{KeyUsage::F10, "F10", kExt, key::kF10, false},
    KeyRow{Offset(KeyUsage::Keypad1, 7), "Numpad8", kExt, key::kUp, true},
    KeyRow{Offset(KeyUsage::Keypad1, 1), "Numpad2", kExt, key::kDown, true},
    KeyRow{Offset(KeyUsage::Keypad1, 3), "Numpad4", kExt, key::kLeft, true},
    KeyRow{Offset(KeyUsage::Keypad1, 5), "Numpad6", kExt, key::kRight, true},
    KeyRow{Offset(KeyUsage::Keypad1, 6), "Numpad7", kExt, key::kHome, true},
    KeyRow{KeyUsage::Keypad1, "Numpad1", kExt, key::kEnd, true},
    KeyRow{KeyUsage::Keypad9, "Numpad9", kExt, key::kPgUp, true},
    KeyRow{Offset(KeyUsage::Keypad1, 2), "Numpad3", kExt, key::kPgDn, true},
    KeyRow{KeyUsage::Keypad0, "Numpad0", kExt, key::kIns, true},
    KeyRow{KeyUsage::KeypadPeriod, "NumpadDecimal", kExt, key::kDel, true},
    KeyRow{KeyUsage::Enter, "Enter", kChr, key::kEnter, false},
    KeyRow{KeyUsage::KeypadEnter, "NumpadEnter", kChr, key::kEnter, false},
    KeyRow{KeyUsage::Escape, "Escape", kChr, key::kEsc, false},
    KeyRow{KeyUsage::Backspace, "Backspace", kChr, key::kBackspace, false},
    KeyRow{KeyUsage::Tab, "Tab", kChr, key::kTab, false},
};

bool IsLetter(KeyUsage u) { return u >= KeyUsage::A && u <= KeyUsage::Z; }

// Ctrl with a letter gives the letter's place in the alphabet. The letter
// follows the Latin layout where there is one, else the key's position, so
// that Ctrl works the same while Cyrillic is being typed.
std::optional<std::uint8_t> ControlCode(const KeyPress& press) {
  if (press.latin >= 'a' && press.latin <= 'z') return static_cast<std::uint8_t>(press.latin - 'a' + 1);
  if (IsLetter(press.usage))
    return static_cast<std::uint8_t>(static_cast<int>(press.usage) - static_cast<int>(KeyUsage::A) + 1);
  return std::nullopt;
}

}  // namespace

std::optional<KeyEvent> TranslateKeyPress(const KeyPress& press) {
  if (press.ctrl && press.usage == KeyUsage::Pause) return KeyEvent{KeyEvent::Kind::Break, 0};
  for (const KeyRow& row : kKeys) {
    if (row.usage != press.usage) continue;
    if (row.keypad && press.numLock) return std::nullopt;  // a digit, typed as text
    return KeyEvent{row.kind, row.value};
  }
  // Control codes make no text, so Ctrl+letter comes only from here.
  if (press.ctrl && !press.alt) {
    if (auto code = ControlCode(press)) return KeyEvent{KeyEvent::Kind::Char, *code};
  }
  return std::nullopt;
}

KeyUsage UsageOfKeyCode(std::string_view code) {
  for (const KeyRow& row : kKeys)
    if (row.code == code) return row.usage;
  if (code == "Pause") return KeyUsage::Pause;
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return Offset(KeyUsage::A, code[3] - 'A');
  return KeyUsage::None;
}

void TranslateText(std::string_view utf8, std::deque<KeyEvent>& out) {
  for (char c : cp866::FromUtf8(utf8)) {
    auto code = static_cast<std::uint8_t>(c);
    // Hosts leave control characters out of typed text; any that slip
    // through belong to the key table, which has already sent them.
    if (code < 0x20 || code == 0x7F) continue;
    out.push_back({KeyEvent::Kind::Char, code});
  }
}
