// Host key presses in PC terms, for every front-end: one table of the keys
// that have no text, looked up by where a key sits on the keyboard, and the
// typed text for everything else.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/host_port.h"

// Key positions by their USB HID usage (keyboard page). SDL's scancodes are
// these numbers; the browser names the same positions by KeyboardEvent.code.
enum class KeyUsage : std::uint16_t {
  None = 0,
  A = 4,
  Z = 29,
  Enter = 40,
  Escape = 41,
  Backspace = 42,
  Tab = 43,
  F1 = 58,
  F10 = 67,
  Pause = 72,
  Insert = 73,
  Home = 74,
  PageUp = 75,
  Delete = 76,
  End = 77,
  PageDown = 78,
  Right = 79,
  Left = 80,
  Down = 81,
  Up = 82,
  KeypadEnter = 88,
  Keypad1 = 89,
  Keypad9 = 97,
  Keypad0 = 98,
  KeypadPeriod = 99,
};

struct KeyPress {
  KeyUsage usage = KeyUsage::None;
  char latin = 0;  // the Latin letter 'a'-'z' the layout puts on the key, or 0
  bool ctrl = false, alt = false;
  bool numLock = false;  // keypad keys type digits
};

// The PC key of a key press, or nothing when the key is typed text or has
// no PC meaning.
std::optional<KeyEvent> TranslateKeyPress(const KeyPress& press);
// The position the browser calls `code` ("ArrowUp", "KeyA", "Numpad8"), or
// None for one the table does not know.
KeyUsage UsageOfKeyCode(std::string_view code);
// Typed text (UTF-8) as ordinary keys in code page 866; characters the code
// page lacks, and control characters (those come from the table), are dropped.
void TranslateText(std::string_view utf8, std::deque<KeyEvent>& out);
