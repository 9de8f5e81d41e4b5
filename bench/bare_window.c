/* The yardstick for the window front-end: a bare SDL2 640 x 480 window (or
   one of the size given) that shows one black picture and then waits in
   SDL_WaitEvent. It says on standard error when its first picture is up.
   Usage: bare_window [surface | software | default] [WIDTH HEIGHT]
     surface   the window's own pixels, no renderer (how velmor draws)
     software  SDL's software renderer on the window's own pixels
     default   SDL's default renderer (OpenGL where there is one) */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void Draw(SDL_Window* window, SDL_Renderer* renderer) {
  if (renderer) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  } else {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
  }
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "surface";
  /* Without this hint SDL may back the window's pixels with an OpenGL texture. */
  if (strcmp(path, "default") != 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  const int width = argc > 3 ? atoi(argv[2]) : 640, height = argc > 3 ? atoi(argv[3]) : 480;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
  if (!window) {
    fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Renderer* renderer = NULL;
  if (strcmp(path, "surface") != 0) {
    renderer = SDL_CreateRenderer(window, -1, strcmp(path, "software") == 0 ? SDL_RENDERER_SOFTWARE : 0);
    if (!renderer) {
      fprintf(stderr, "bare_window: %s\n", SDL_GetError());
      return 1;
    }
  }
  Draw(window, renderer);
  fprintf(stderr, "bare_window: first picture\n");
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) Draw(window, renderer);
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
