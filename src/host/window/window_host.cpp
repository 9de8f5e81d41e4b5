#include "host/window/window_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "host/picture/blink.h"
#include "host/common/precise_sleep.h"
#include "host/common/processor_info.h"
#include "host/overview/overview_picture.h"
#include "host/window/key_map.h"
#include "host/window/status_line.h"
#include "host/window/window_manager.h"
#include "host/window/x_errors.h"
#include "host/window/x_key_time.h"
#include "platform/display.h"

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The smallest window: half a VGA screen, where text still reads.
constexpr int kMinimumWidth = 320, kMinimumHeight = 240;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest 4:3 rectangle that fits, centred: a monitor shows both the
// 640 x 400 text screen and the 640 x 480 graphics screen at 4:3.
Rect Letterbox(int width, int height) {
  Rect r;
  if (width * 3 > height * 4) {
    r.h = height;
    r.w = height * 4 / 3;
  } else {
    r.w = width;
    r.h = width * 3 / 4;
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

// The overview panel beside the picture: as high as it, 9:8 (270 x 240 mm).
int PanelWidth(int height) { return OverviewBoxWidth(height); }

// The first window: a 4:3 size of about four fifths of the desktop's usable
// height (and as much wider as the overview panel needs, with one), kept
// inside nine tenths of its width.
void FirstSize(int& width, int& height, bool panel) {
  SDL_Rect usable{0, 0, 800, 600};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) usable = {0, 0, 800, 600};
  height = usable.h * 4 / 5;
  width = height * 4 / 3 + (panel ? PanelWidth(height) : 0);
  if (width > usable.w * 9 / 10) {
    width = usable.w * 9 / 10;
    height = panel ? width * 24 / 59 : width * 3 / 4;
  }
  width = std::max(width, kMinimumWidth);
  height = std::max(height, kMinimumHeight);
}

}  // namespace

struct WindowHost::Boxes {
  Rect picture, panel;  // panel.w == 0: none
};

WindowHost::Boxes WindowHost::Layout(int width, int height) const {
  Boxes b;
  if (!PanelShown()) {
    b.picture = Letterbox(width, height);
    return b;
  }
  // The 4:3 picture and the 9:8 panel side by side, as large as fits, centred.
  int h = height;
  if (h * 4 / 3 + PanelWidth(h) > width) h = width * 24 / 59;
  h = std::max(h, 1);
  const int w = h * 4 / 3, total = w + PanelWidth(h);
  b.picture = {(width - total) / 2, (height - h) / 2, w, h};
  b.panel = {b.picture.x + w, b.picture.y, total - w, h};
  return b;
}

void WindowHost::SetOverview(std::shared_ptr<const RecordStrip> strip) {
  if (!overviewAllowed_ || strip == overview_) return;
  overview_ = std::move(strip);
  forceRedraw_ = true;
}

void WindowHost::ShowOverview(bool shown) {
  if (shown == overviewShown_) return;
  overviewShown_ = shown;
  forceRedraw_ = true;
}

void WindowHost::DrawPanel(std::uint32_t* pixels, std::size_t pitch, int x, int y, int width, int height) {
  const int ppm = OverviewPixelsPerMmFor(height);
  if (panelOf_ != overview_.get() || panelPpm_ != ppm) {
    std::string error;
    if (!DrawOverview(*overview_, ppm, panel_, error) && panelOf_ != overview_.get())
      std::fprintf(stderr, "velmor: %s: %s\n", overview_->fileName.c_str(), error.c_str());
    panelOf_ = overview_.get();
    panelPpm_ = ppm;
  }
  if (panelXs_.source != panel_.width || panelXs_.target != width) panelXs_ = MakeScaleAxis(panel_.width, width);
  if (panelYs_.source != panel_.height || panelYs_.target != height) panelYs_ = MakeScaleAxis(panel_.height, height);
  ScaleRegion(panel_, panelXs_, panelYs_, 0, 0, width, height, pixels + static_cast<std::size_t>(y) * pitch + x, pitch);
}

bool WindowHost::Open(std::string& error, Clock::time_point processStart) {
  // Draw into the window's own pixels: no renderer, so SDL loads no OpenGL,
  // which on machines without a GPU is a software rasteriser costing about
  // 100 MB and 100 ms at start. The picture is scaled here, crisp.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Only drivers that show a picture to a person: left to itself SDL falls
  // back to its off-screen driver and would run the workstation unseen.
  // Wayland is asked only where a session can exist, since its library
  // complains on standard error otherwise. SDL_VIDEODRIVER still wins.
  SDL_SetHint(SDL_HINT_VIDEODRIVER,
              std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR") ? "x11,wayland,kmsdrm" : "x11,kmsdrm");
  TolerateSendsToGoneWindows();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  sdlStarted_ = true;
  int width = 0, height = 0;
  FirstSize(width, height, overviewAllowed_);
  height += StatusHeight(width, height);  // the picture as large as without the status line
  window_ = SDL_CreateWindow("Velmor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE);
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    refresh_ = duration_cast<Clock::duration>(microseconds(1000000 / mode.refresh_rate));
  SDL_StartTextInput();
  start_ = Clock::now();
  trace_.Start(processStart);
  // The display server's own events, for the time stamps of key presses.
  if (trace_.On()) TakeWindowSystemEvents();
  return true;
}

WindowHost::~WindowHost() {
  if (scratch_) SDL_FreeSurface(scratch_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_Quit();
}

void WindowHost::Present(const Display& display) {
  // Only noted: the picture is shown when the program next waits or asks
  // for a key, at most once a refresh.
  display_ = &display;
}

std::optional<KeyEvent> WindowHost::PollKey() {
  DrainEvents();
  PresentIfDue();
  trace_.KeyTest();
  if (keys_.empty()) return std::nullopt;
  KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

int WindowHost::WaitForKey() {
  DrainEvents();
  while (!closed_ && keys_.empty()) {
    auto due = PresentIfDue();
    // Waiting with nothing left to show: the last key changed nothing.
    if (!due) trace_.NothingToShow();
    if (onScreen_.Blinks()) {
      auto blink = NextBlinkChange();
      if (!due || blink < *due) due = blink;
    }
    WaitEvent(due);
  }
  return closed_ ? 255 : 0;
}

int WindowHost::Delay(std::uint32_t ms) {
  // The event wait counts whole milliseconds and wakes late; the last
  // stretch is slept to the point, or the replay's 296 delays of 10 ms
  // would each come out a millisecond long.
  constexpr auto kFinalStretch = milliseconds(2);
  const auto deadline = Clock::now() + milliseconds(ms);
  for (;;) {
    DrainEvents();
    if (closed_) return 255;
    auto due = PresentIfDue();
    const auto left = deadline - Clock::now();
    if (left <= kFinalStretch) {
      // steady_clock is the monotonic clock SleepUntilNs counts in.
      if (left > Clock::duration::zero())
        SleepUntilNs(duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count());
      DrainEvents();
      return closed_ ? 255 : 0;
    }
    auto wake = deadline - kFinalStretch;
    if (due) wake = std::min(wake, *due);
    if (onScreen_.Blinks()) wake = std::min(wake, NextBlinkChange());
    WaitEvent(wake);
  }
}

LocalTime WindowHost::Now() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                   tm.tm_hour,        tm.tm_min,     tm.tm_sec,  static_cast<int>(ms / 10)};
}

void WindowHost::ConsoleLine(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

ProcessorInfo WindowHost::Processor() { return HostProcessorInfo(); }

void WindowHost::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closed_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          forceRedraw_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_SYSWMEVENT:
      if (auto stamp = XKeyPressTime(event)) serverKeyTime_ = stamp;
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if ((key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER) && (key.mod & KMOD_ALT)) {
        if (!event.key.repeat) ToggleFullScreen();
        break;
      }
      dropAltText_ = false;
      if (key.scancode == SDL_SCANCODE_R && (key.mod & KMOD_ALT) && !(key.mod & KMOD_CTRL)) {
        if (!event.key.repeat) ShowStatus(!statusShown_);
        dropAltText_ = true;
        break;
      }
      if (key.scancode == SDL_SCANCODE_O && (key.mod & KMOD_ALT) && !(key.mod & KMOD_CTRL)) {
        if (!event.key.repeat) ShowOverview(!overviewShown_);
        dropAltText_ = true;
        break;
      }
      if (auto pc = TranslateKeyDown(key)) {
        keys_.push_back(*pc);
        trace_.KeySeen(KeyEventTime(event.key.timestamp));
      }
      break;
    }
    case SDL_TEXTINPUT: {
      if (dropAltText_) {
        dropAltText_ = false;
        break;
      }
      auto before = keys_.size();
      TranslateText(event.text.text, keys_);
      if (keys_.size() != before) trace_.KeySeen(KeyEventTime(event.text.timestamp));
      break;
    }
    default:
      break;
  }
}

std::optional<WindowHost::Clock::time_point> WindowHost::KeyEventTime(Uint32 sdlStamp) {
  const auto now = Clock::now();
  std::optional<Clock::time_point> at;
  if (serverKeyTime_) {
    // An X server stamps events with its monotonic clock in milliseconds, cut
    // to 32 bits: on this machine's server the same clock as ours. A stamp
    // from another clock (a server elsewhere) is far off and left out.
    // The press lies within the millisecond of its stamp: its middle is taken.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    const auto age = static_cast<std::uint32_t>(static_cast<std::uint32_t>(ms) - *serverKeyTime_);
    if (age <= 10000)
      at = std::min(now, Clock::time_point(duration_cast<Clock::duration>(milliseconds(ms - age) + microseconds(500))));
    serverKeyTime_.reset();
  }
  // Else SDL's stamp, from when it took the event off the connection.
  if (!at) at = now - milliseconds(static_cast<Uint32>(SDL_GetTicks() - sdlStamp));
  return at;
}

void WindowHost::DrainEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
}

void WindowHost::WaitEvent(std::optional<Clock::time_point> deadline) {
  SDL_Event event;
  bool got;
  if (deadline) {
    auto left = *deadline - Clock::now();
    if (left <= Clock::duration::zero()) return;
    // Rounded up: waking a little late costs nothing, waking early only
    // comes straight back here.
    auto ms = duration_cast<milliseconds>(left + milliseconds(1) - Clock::duration(1)).count();
    got = SDL_WaitEventTimeout(&event, static_cast<int>(std::min<long long>(ms, 1 << 30))) != 0;
  } else {
    got = SDL_WaitEvent(&event) != 0;
  }
  if (got) Handle(event);
  DrainEvents();
}

std::int64_t WindowHost::ElapsedUs() const { return duration_cast<microseconds>(Clock::now() - start_).count(); }

WindowHost::Clock::time_point WindowHost::NextBlinkChange() const {
  return start_ + microseconds(NextBlinkChangeUs(ElapsedUs()));
}

std::optional<WindowHost::Clock::time_point> WindowHost::PresentIfDue() {
  if (!display_) return std::nullopt;
  const Display& d = *display_;
  auto phases = PictureToShow(onScreen_, d, ElapsedUs(), forceRedraw_);
  // A readout that changed while the picture did not is drawn alone.
  if (!phases && statusDirty_ && onScreen_.any) phases = BlinkPhases{onScreen_.charPhase, onScreen_.cursorPhase};
  if (!phases) return std::nullopt;
  const auto now = Clock::now();
  if (onScreen_.any && now < lastPresent_ + refresh_) return lastPresent_ + refresh_;
  if (onNewPicture && (!onScreen_.any || onScreen_.version != d.version)) onNewPicture(d);

  const bool first = !onScreen_.any;
  NoteShown(onScreen_, d, *phases);
  const bool whole = forceRedraw_ || first;
  forceRedraw_ = false;
  Draw(*phases, whole);
  lastPresent_ = now;
  trace_.PictureShown(first);
  return std::nullopt;
}

void WindowHost::Draw(BlinkPhases phases, bool whole) {
  frame_.Update(*display_, phases);
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  SDL_Surface* target = surface ? DrawingTarget(surface, whole) : nullptr;
  if (!target) {
    // Nothing to draw on now: the next picture is drawn whole.
    forceRedraw_ = true;
    return;
  }
  whole = whole || frame_.Whole();
  // A readout that needs more rows or fewer moves the picture's foot.
  const int statusHeight = StatusHeight(target->w, target->h);
  whole = whole || statusHeight != drawnStatusHeight_;
  drawnStatusHeight_ = statusHeight;
  Scale(target, whole);
  Blit(surface, target, whole);
}

SDL_Surface* WindowHost::DrawingTarget(SDL_Surface* surface, bool& whole) {
  whole = whole || surface != shownSurface_ || surface->w != shownWidth_ || surface->h != shownHeight_;
  shownSurface_ = surface;
  shownWidth_ = surface->w;
  shownHeight_ = surface->h;
  // The scaled picture is written as XRGB8888; a window of another format
  // gets it through a converting blit.
  if (surface->format->format == SDL_PIXELFORMAT_RGB888) return surface;
  if (!scratch_ || scratch_->w != surface->w || scratch_->h != surface->h) {
    if (scratch_) SDL_FreeSurface(scratch_);
    scratch_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
    whole = true;
  }
  return scratch_;
}

void WindowHost::Scale(SDL_Surface* target, bool whole) {
  const Picture& shown = frame_.Shown();
  const int pictureHeight = std::max(1, target->h - StatusHeight(target->w, target->h));
  const Boxes boxes = Layout(target->w, pictureHeight);
  const Rect box = boxes.picture;
  if (xs_.source != shown.width || xs_.target != box.w) xs_ = MakeScaleAxis(shown.width, box.w);
  if (ys_.source != shown.height || ys_.target != box.h) ys_ = MakeScaleAxis(shown.height, box.h);

  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  auto* pixels = static_cast<std::uint32_t*>(target->pixels);
  const std::size_t pitch = static_cast<std::size_t>(target->pitch) / 4;
  written_.clear();
  if (whole) {
    // Black bars around the 4:3 picture, then the picture.
    for (int y = 0; y < pictureHeight; ++y) {
      std::uint32_t* line = pixels + static_cast<std::size_t>(y) * pitch;
      if (y < box.y || y >= box.y + box.h) {
        std::fill(line, line + target->w, 0u);
      } else {
        std::fill(line, line + box.x, 0u);
        std::fill(line + box.x + box.w, line + target->w, 0u);
      }
    }
    ScaleRegion(shown, xs_, ys_, 0, 0, box.w, box.h, pixels + static_cast<std::size_t>(box.y) * pitch + box.x, pitch);
    if (boxes.panel.w > 0) DrawPanel(pixels, pitch, boxes.panel.x, boxes.panel.y, boxes.panel.w, boxes.panel.h);
    written_.push_back({0, 0, target->w, target->h});
  } else {
    for (const PixelRect& c : frame_.Changed()) {
      int x0, x1, y0, y1;
      TargetSpan(xs_, c.x, c.x + c.w, x0, x1);
      TargetSpan(ys_, c.y, c.y + c.h, y0, y1);
      if (x1 <= x0 || y1 <= y0) continue;
      ScaleRegion(shown, xs_, ys_, x0, y0, x1, y1, pixels + static_cast<std::size_t>(box.y + y0) * pitch + box.x + x0,
                  pitch);
      written_.push_back({box.x + x0, box.y + y0, x1 - x0, y1 - y0});
    }
  }
  if (whole || statusDirty_) DrawStatus(target);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

int WindowHost::StatusHeight(int targetWidth, int targetHeight) const {
  if (!statusShown_) return 0;
  const int wanted = StatusLineHeight(status_, targetWidth, targetHeight);
  const int twoRows = kStatusRows * 16 * StatusLineScale(targetHeight);
  return std::min(wanted, wanted > twoRows ? targetHeight / 2 : targetHeight / 4);
}

void WindowHost::DrawStatus(SDL_Surface* target) {
  statusDirty_ = false;
  const int height = StatusHeight(target->w, target->h);
  if (height <= 0) return;
  const int top = target->h - height;
  auto* pixels = static_cast<std::uint32_t*>(target->pixels) + static_cast<std::size_t>(top) * (target->pitch / 4);
  DrawStatusLine(status_, StatusLineScale(target->h), pixels, static_cast<std::size_t>(target->pitch) / 4, target->w,
                 height);
  if (written_.empty() || written_.front().h != target->h) written_.push_back({0, top, target->w, height});
}

void WindowHost::ShowStatus(bool shown) {
  if (shown == statusShown_) return;
  statusShown_ = shown;
  forceRedraw_ = true;
}

void WindowHost::SetStatus(const std::string& utf8) {
  if (utf8 == status_) return;
  status_ = utf8;
  statusDirty_ = statusShown_;
}

void WindowHost::Blit(SDL_Surface* surface, SDL_Surface* target, bool whole) {
  if (target != surface)
    for (SDL_Rect r : written_) SDL_BlitSurface(target, &r, surface, &r);
  if (whole)
    SDL_UpdateWindowSurface(window_);
  else if (!written_.empty())
    SDL_UpdateWindowSurfaceRects(window_, written_.data(), static_cast<int>(written_.size()));
}

void WindowHost::ToggleFullScreen() {
  if (manualFullScreen_) {
    manualFullScreen_ = false;
    SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
  } else if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
    SDL_SetWindowFullscreen(window_, 0);
    // Put back the size it had: SDL may keep believing the screen's size.
    SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
  } else {
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_Rect screen;
    if (!WindowManagerRuns(window_) && SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) == 0) {
      // On a bare X server nobody answers a full-screen request: the window
      // itself is moved over the whole screen.
      manualFullScreen_ = true;
      SDL_SetWindowPosition(window_, screen.x, screen.y);
      SDL_SetWindowSize(window_, screen.w, screen.h);
    } else {
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  }
  forceRedraw_ = true;
}

void WindowHost::HoldAfterStop(const Display& display) {
  if (closed_ || !window_) return;
  // What a PC shows after such a stop: the text screen. One stopped in
  // graphics mode shows it with the colours a mode change sets.
  held_ = std::make_unique<Display>(display);
  if (held_->mode != Display::Mode::Text) {
    held_->mode = Display::Mode::Text;
    held_->palette = kDefaultPalette;
  }
  Touch(*held_);
  display_ = held_.get();
  forceRedraw_ = true;
  keys_.clear();
  DrainEvents();
  keys_.clear();  // keys typed before the stop do not count
  WaitForKey();
}
