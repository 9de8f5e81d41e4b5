// The window test's check of how the window takes X errors, on the test's
// own X server:
//   x_errors_probe gone     sends events to a window that is gone, before,
//                           during and after SDL's video; must exit 0
//   x_errors_probe other    makes another error (mapping a window that is
//                           gone); must end as Xlib ends it, with exit code 1
#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

#include "host/window/x_errors.h"

namespace {

// A window made and destroyed again: its id names nothing any more.
Window GoneWindow(::Display* x) {
  Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(x, w);
  XSync(x, False);
  return w;
}

void SendTo(::Display* x, Window w) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.format = 8;
  XSendEvent(x, w, False, NoEventMask, &event);
  XSync(x, False);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "gone") != 0 && std::strcmp(argv[1], "other") != 0)) {
    std::fprintf(stderr, "usage: x_errors_probe gone|other\n");
    return 2;
  }
  ::Display* x = XOpenDisplay(nullptr);
  if (!x) {
    std::fprintf(stderr, "x_errors_probe: cannot open the display\n");
    return 2;
  }
  TolerateSendsToGoneWindows();
  const Window gone = GoneWindow(x);
  if (std::strcmp(argv[1], "other") == 0) {
    XMapWindow(x, gone);
    XSync(x, False);
    std::fprintf(stderr, "x_errors_probe: mapping a window that is gone passed\n");
    return 0;
  }
  SendTo(x, gone);
  // SDL puts a handler of its own before the one it finds, and the one it
  // found back when it quits: a send that comes back in either time passes.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "x_errors_probe: %s\n", SDL_GetError());
    return 2;
  }
  SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 10, 10, SDL_WINDOW_HIDDEN);
  SendTo(x, gone);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
  SendTo(x, gone);
  XCloseDisplay(x);
  return 0;
}
