#include "host/window/key_map.h"

#include <array>
#include <string>

#include "platform/cp866.h"
#include "platform/key_codes.h"

namespace {

struct KeyRow {
  SDL_Scancode scancode;
  KeyEvent::Kind kind;
  std::uint8_t value;  // the scan code of an extended key, the code of an ordinary one
  bool keypad;         // a keypad key: only without Num Lock, which makes it type digits
};

constexpr KeyEvent::Kind kExt = KeyEvent::Kind::Extended;
constexpr KeyEvent::Kind kChr = KeyEvent::Kind::Char;

// Keys are looked up by where they are on the keyboard, as the PC's own scan
// codes were, so that the layout the user types in does not move them.
constexpr std::array kKeys = {
    KeyRow{SDL_SCANCODE_UP, kExt, key::kUp, false},       KeyRow{SDL_SCANCODE_DOWN, kExt, key::kDown, false},
    KeyRow{SDL_SCANCODE_LEFT, kExt, key::kLeft, false},     KeyRow{SDL_SCANCODE_RIGHT, kExt, key::kRight, false},
    KeyRow{SDL_SCANCODE_HOME, kExt, key::kHome, false},     KeyRow{SDL_SCANCODE_END, kExt, key::kEnd, false},
    KeyRow{SDL_SCANCODE_PAGEUP, kExt, key::kPgUp, false},   KeyRow{SDL_SCANCODE_PAGEDOWN, kExt, key::kPgDn, false},
    KeyRow{SDL_SCANCODE_INSERT, kExt, key::kIns, false},   KeyRow{SDL_SCANCODE_DELETE, kExt, key::kDel, false},
    KeyRow{SDL_SCANCODE_F1, kExt, key::kF1, false},       KeyRow{SDL_SCANCODE_F2, kExt, key::kF2, false},
    KeyRow{SDL_SCANCODE_F3, kExt, key::kF3, false},       KeyRow{SDL_SCANCODE_F4, kExt, key::kF4, false},
    KeyRow{SDL_SCANCODE_F5, kExt, key::kF5, false},       KeyRow{SDL_SCANCODE_F6, kExt, key::kF6, false},
    KeyRow{SDL_SCANCODE_F7, kExt, key::kF7, false},       KeyRow{SDL_SCANCODE_F8, kExt, key::kF8, false},
    KeyRow{SDL_SCANCODE_F9, kExt, key::kF9, false},       KeyRow{SDL_SCANCODE_F10, kExt, key::kF10, false},
    KeyRow{SDL_SCANCODE_KP_8, kExt, key::kUp, true},      KeyRow{SDL_SCANCODE_KP_2, kExt, key::kDown, true},
    KeyRow{SDL_SCANCODE_KP_4, kExt, key::kLeft, true},      KeyRow{SDL_SCANCODE_KP_6, kExt, key::kRight, true},
    KeyRow{SDL_SCANCODE_KP_7, kExt, key::kHome, true},      KeyRow{SDL_SCANCODE_KP_1, kExt, key::kEnd, true},
    KeyRow{SDL_SCANCODE_KP_9, kExt, key::kPgUp, true},      KeyRow{SDL_SCANCODE_KP_3, kExt, key::kPgDn, true},
    KeyRow{SDL_SCANCODE_KP_0, kExt, key::kIns, true},      KeyRow{SDL_SCANCODE_KP_PERIOD, kExt, key::kDel, true},
    KeyRow{SDL_SCANCODE_RETURN, kChr, key::kEnter, false},   KeyRow{SDL_SCANCODE_KP_ENTER, kChr, key::kEnter, false},
    KeyRow{SDL_SCANCODE_ESCAPE, kChr, key::kEsc, false},   KeyRow{SDL_SCANCODE_BACKSPACE, kChr, key::kBackspace, false},
    KeyRow{SDL_SCANCODE_TAB, kChr, key::kTab, false},
};

// Ctrl with a letter gives the letter's place in the alphabet. The letter
// follows the Latin layout where there is one, else the key's position, so
// that Ctrl works the same while Cyrillic is being typed.
std::optional<std::uint8_t> ControlCode(const SDL_Keysym& key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return static_cast<std::uint8_t>(key.sym - SDLK_a + 1);
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
    return static_cast<std::uint8_t>(key.scancode - SDL_SCANCODE_A + 1);
  return std::nullopt;
}

}  // namespace

std::optional<KeyEvent> TranslateKeyDown(const SDL_Keysym& key) {
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  if (ctrl && key.scancode == SDL_SCANCODE_PAUSE) return KeyEvent{KeyEvent::Kind::Break, 0};
  for (const KeyRow& row : kKeys) {
    if (row.scancode != key.scancode) continue;
    if (row.keypad && (key.mod & KMOD_NUM)) return std::nullopt;  // a digit, typed as text
    return KeyEvent{row.kind, row.value};
  }
  // Control codes make no text input, so Ctrl+letter comes only from here.
  if (ctrl && !(key.mod & KMOD_ALT)) {
    if (auto code = ControlCode(key)) return KeyEvent{KeyEvent::Kind::Char, *code};
  }
  return std::nullopt;
}

void TranslateText(const char* utf8, std::deque<KeyEvent>& out) {
  for (char c : cp866::FromUtf8(utf8)) {
    auto code = static_cast<std::uint8_t>(c);
    // SDL leaves control characters out of text input; any that slip
    // through belong to the key table, which has already sent them.
    if (code < 0x20 || code == 0x7F) continue;
    out.push_back({KeyEvent::Kind::Char, code});
  }
}
