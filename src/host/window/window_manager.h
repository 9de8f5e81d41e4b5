// Whether a window manager looks after the window: without one (a bare X
// server, a kiosk) nobody answers a request for full screen.
#pragma once
#include <SDL.h>

bool WindowManagerRuns(SDL_Window* window);
