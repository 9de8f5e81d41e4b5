#include "host/window/x_key_time.h"

#ifdef VELMOR_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>

void TakeWindowSystemEvents() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

std::optional<std::uint32_t> XKeyPressTime(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return {};
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != KeyPress) return {};
  return static_cast<std::uint32_t>(x.xkey.time);
}
#else
void TakeWindowSystemEvents() {}
std::optional<std::uint32_t> XKeyPressTime(const SDL_Event&) { return {}; }
#endif
