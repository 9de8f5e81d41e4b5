#include "host/window/x_errors.h"

#ifdef VELMOR_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {
// SDL wakes its own waiting event loop with an event sent to the window over
// a second X connection, one for every event it takes in while waiting, the
// close request among them. The last may reach a busy server after the window
// is destroyed; its BadWindow is read when SDL closes that connection, and
// Xlib's own handler would end the program there with exit code 1 in place
// of the run's. An event for a window that is gone has nobody to reach, so
// that error is let pass (SDL's other sends, to the root window or to a
// peer's, lose nothing by it either).
int SendToGoneWindowPasses(::Display* x, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  // Anything else as Xlib would: resetting the handler makes Xlib's own the
  // current one, and the next reset hands back its address.
  XSetErrorHandler(nullptr);
  XErrorHandler xlib = XSetErrorHandler(nullptr);
  return xlib(x, error);
}
}  // namespace

void TolerateSendsToGoneWindows() { XSetErrorHandler(SendToGoneWindowPasses); }
#else
void TolerateSendsToGoneWindows() {}
#endif
