// The X server's time stamp of a key press, from SDL's window-system event
// that comes before the key event SDL makes of it.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <optional>

// Asks SDL for the window system's own events as well (off by default).
void TakeWindowSystemEvents();
// The server's time of a key press (milliseconds of its clock, cut to 32
// bits); nothing for any other event, or off X.
std::optional<std::uint32_t> XKeyPressTime(const SDL_Event& event);
