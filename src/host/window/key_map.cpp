/*
 * Casts SDL's scancode straight to a KeyUsage and leaves to TranslateKeyPress whether the press
 * becomes a key event. The static_asserts spot-check, at compile time, the shared numbering that
 * this cast rests on.
 */
#include "host/window/key_map.h"

// SDL numbers its scancodes by USB HID usage, as the key table does.
static_assert(static_cast<int>(KeyUsage::A) == SDL_SCANCODE_A && static_cast<int>(KeyUsage::Z) == SDL_SCANCODE_Z);
static_assert(static_cast<int>(KeyUsage::Enter) == SDL_SCANCODE_RETURN &&
              static_cast<int>(KeyUsage::Tab) == SDL_SCANCODE_TAB);
static_assert(static_cast<int>(KeyUsage::F1) == SDL_SCANCODE_F1 && static_cast<int>(KeyUsage::F10) == SDL_SCANCODE_F10);
static_assert(static_cast<int>(KeyUsage::Pause) == SDL_SCANCODE_PAUSE && static_cast<int>(KeyUsage::Up) == SDL_SCANCODE_UP);
static_assert(static_cast<int>(KeyUsage::KeypadEnter) == SDL_SCANCODE_KP_ENTER &&
              static_cast<int>(KeyUsage::Keypad1) == SDL_SCANCODE_KP_1 &&
              static_cast<int>(KeyUsage::Keypad0) == SDL_SCANCODE_KP_0 &&
              static_cast<int>(KeyUsage::KeypadPeriod) == SDL_SCANCODE_KP_PERIOD);

std::optional<KeyEvent> TranslateKeyDown(const SDL_Keysym& key) {
  KeyPress press;
  press.usage = static_cast<KeyUsage>(key.scancode);
  // The letter follows the keyboard layout while usage follows the key's position: on a French
  // layout the key where a US one has Q gives latin 'a' with the usage of Q. Other symbols leave
  // latin at its default.
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) press.latin = static_cast<char>('a' + (key.sym - SDLK_a));
  press.ctrl = (key.mod & KMOD_CTRL) != 0;
  press.alt = (key.mod & KMOD_ALT) != 0;
  press.numLock = (key.mod & KMOD_NUM) != 0;
  return TranslateKeyPress(press);
}
