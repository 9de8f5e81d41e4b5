// SDL keyboard events in PC terms: one translation table for the keys that
// have no text, and the host's text input for everything that is typed.
#pragma once
#include <SDL.h>

#include <deque>
#include <optional>

#include "platform/host_port.h"

// The PC key of a key press, or nothing when the key is typed text (that
// arrives as text input) or has no PC meaning.
std::optional<KeyEvent> TranslateKeyDown(const SDL_Keysym& key);
// Typed text (UTF-8) as ordinary keys in code page 866; characters the code
// page lacks are dropped.
void TranslateText(const char* utf8, std::deque<KeyEvent>& out);
