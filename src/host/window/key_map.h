// SDL keyboard events in PC terms, through the key table every front-end
// shares; typed text arrives as SDL's text input and goes through
// TranslateText (host/common/key_table.h).
#pragma once
#include <SDL.h>

#include <optional>

#include "host/common/key_table.h"

// The PC key of a key press, or nothing when the key is typed text (that
// arrives as text input) or has no PC meaning.
std::optional<KeyEvent> TranslateKeyDown(const SDL_Keysym& key);
