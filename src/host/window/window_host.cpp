#include "host/window/window_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "host/common/precise_sleep.h"
#include "host/common/processor_info.h"
#include "host/window/key_map.h"
#include "platform/display.h"

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The VGA card blinks from its frame counter: the cursor every 16 frames,
// blinking characters every 32, counted here at 60 frames a second.
constexpr int kCursorFrames = 16, kCharFrames = 32, kBlinkFramesPerSecond = 60;
constexpr int kInitialWidth = 640, kInitialHeight = 480;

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

// Nearest-neighbour sampling at each target pixel's centre, so that every
// source pixel keeps at least one whole target pixel and edges stay crisp.
std::vector<int> SampleMap(int target, int source) {
  std::vector<int> map(static_cast<std::size_t>(std::max(target, 0)));
  for (int i = 0; i < target; ++i)
    map[i] = static_cast<int>((2LL * i + 1) * source / (2LL * target));
  return map;
}

bool TextCursorShown(const Display& d) {
  return d.mode == Display::Mode::Text && CursorVisible(d) && (d.cursorStart & 0x1F) <= (d.cursorEnd & 0x1F) &&
         d.cursorCol >= 1 && d.cursorCol <= kTextCols && d.cursorRow >= 1 && d.cursorRow <= kTextRows;
}

bool AnyBlinkingCell(const Display& d) {
  if (d.mode != Display::Mode::Text) return false;
  for (int i = 1; i < kTextBytes; i += 2)
    if (d.colourText[i] & 0x80) return true;
  return false;
}

}  // namespace

bool WindowHost::Open(std::string& error) {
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
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  sdlStarted_ = true;
  window_ = SDL_CreateWindow("Velmor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kInitialWidth, kInitialHeight,
                             SDL_WINDOW_RESIZABLE);
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kInitialWidth / 2, kInitialHeight / 2);
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    refresh_ = duration_cast<Clock::duration>(microseconds(1000000 / mode.refresh_rate));
  SDL_StartTextInput();
  traceLatency_ = std::getenv("VELMOR_TRACE_LATENCY") != nullptr;
  start_ = Clock::now();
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
  if (traceLatency_)
    std::fprintf(stderr, "velmor: key test at %lld us\n",
                 static_cast<long long>(duration_cast<microseconds>(Clock::now() - start_).count()));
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
    if (!due) keySeenAt_.reset();
    if (blinkingCells_ || blinkingCursor_) {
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
    if (blinkingCells_ || blinkingCursor_) wake = std::min(wake, NextBlinkChange());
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
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if ((key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER) && (key.mod & KMOD_ALT)) {
        if (!event.key.repeat) ToggleFullScreen();
        break;
      }
      if (auto pc = TranslateKeyDown(key)) {
        keys_.push_back(*pc);
        if (traceLatency_) keySeenAt_ = Clock::now();
      }
      break;
    }
    case SDL_TEXTINPUT: {
      auto before = keys_.size();
      TranslateText(event.text.text, keys_);
      if (traceLatency_ && keys_.size() != before) keySeenAt_ = Clock::now();
      break;
    }
    default:
      break;
  }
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

bool WindowHost::BlinkPhase(int framesPerPhase) const {
  auto us = duration_cast<microseconds>(Clock::now() - start_).count();
  auto frames = us * kBlinkFramesPerSecond / 1000000;
  return (frames / framesPerPhase) % 2 == 0;
}

WindowHost::Clock::time_point WindowHost::NextBlinkChange() const {
  // Both phases change only on multiples of the cursor's period.
  auto us = duration_cast<microseconds>(Clock::now() - start_).count();
  const long long periodNumerator = 1000000LL * kCursorFrames;  // over kBlinkFramesPerSecond
  long long next = (us * kBlinkFramesPerSecond / periodNumerator + 1) * periodNumerator;
  return start_ + microseconds((next + kBlinkFramesPerSecond - 1) / kBlinkFramesPerSecond);
}

std::optional<WindowHost::Clock::time_point> WindowHost::PresentIfDue() {
  if (!display_) return std::nullopt;
  const Display& d = *display_;
  if (blinkCheckedVersion_ != d.version) {
    blinkCheckedVersion_ = d.version;
    blinkingCells_ = AnyBlinkingCell(d);
    blinkingCursor_ = TextCursorShown(d);
  }
  const bool charPhase = !blinkingCells_ || BlinkPhase(kCharFrames);
  const bool cursorPhase = !blinkingCursor_ || BlinkPhase(kCursorFrames);
  const bool changed = forceRedraw_ || !shownAnything_ || shownVersion_ != d.version ||
                       shownCharPhase_ != charPhase || shownCursorPhase_ != cursorPhase;
  if (!changed) return std::nullopt;
  const auto now = Clock::now();
  if (shownAnything_ && now < lastPresent_ + refresh_) return lastPresent_ + refresh_;

  shownCharPhase_ = charPhase;
  shownCursorPhase_ = cursorPhase;
  shownVersion_ = d.version;
  Draw(forceRedraw_ || !shownAnything_);
  const bool first = !shownAnything_;
  shownAnything_ = true;
  forceRedraw_ = false;
  lastPresent_ = now;
  if (traceLatency_) {
    const auto shownAt = Clock::now();
    const auto sinceStart = static_cast<long long>(duration_cast<microseconds>(shownAt - start_).count());
    if (first) std::fprintf(stderr, "velmor: first picture %lld us after start\n", sinceStart);
    std::fprintf(stderr, "velmor: picture at %lld us\n", sinceStart);
    if (keySeenAt_)
      std::fprintf(stderr, "velmor: key to picture %lld us\n",
                   static_cast<long long>(duration_cast<microseconds>(shownAt - *keySeenAt_).count()));
    keySeenAt_.reset();
  }
  return std::nullopt;
}

void WindowHost::Draw(bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  RenderPicture(*display_, shownCharPhase_, shownCursorPhase_, picture_);

  // The picture is written as 32-bit pixels; a window of another depth gets
  // them through a converting blit, always whole.
  SDL_Surface* target = surface;
  if (surface->format->BytesPerPixel != 4) {
    if (!scratch_ || scratch_->w != surface->w || scratch_->h != surface->h) {
      if (scratch_) SDL_FreeSurface(scratch_);
      scratch_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
      if (!scratch_) return;
    }
    target = scratch_;
    whole = true;
  }
  // Otherwise only the rows that differ from the picture shown are sent:
  // a replay adds a few pixels a frame to a screen that stays.
  whole = whole || surface != shownSurface_ || surface->w != shownWidth_ || surface->h != shownHeight_ ||
          picture_.width != shownPicture_.width || picture_.height != shownPicture_.height ||
          std::memcmp(picture_.palette.data(), shownPicture_.palette.data(), sizeof picture_.palette) != 0;
  shownSurface_ = surface;
  shownWidth_ = surface->w;
  shownHeight_ = surface->h;
  std::vector<bool> rowChanged(static_cast<std::size_t>(picture_.height), true);
  if (!whole) {
    const auto width = static_cast<std::size_t>(picture_.width);
    for (int y = 0; y < picture_.height; ++y)
      rowChanged[y] = std::memcmp(picture_.index.data() + y * width, shownPicture_.index.data() + y * width, width) != 0;
  }

  const Rect r = Letterbox(target->w, target->h);
  const std::vector<int> columns = SampleMap(r.w, picture_.width);
  const std::vector<int> rows = SampleMap(r.h, picture_.height);
  Uint32 colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = SDL_MapRGB(target->format, picture_.palette[i].r, picture_.palette[i].g, picture_.palette[i].b);
  const Uint32 black = SDL_MapRGB(target->format, 0, 0, 0);

  std::vector<SDL_Rect> bands;  // runs of window rows that changed
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  for (int y = 0; y < target->h; ++y) {
    auto* line = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch);
    if (y < r.y || y >= r.y + r.h) {
      if (whole) std::fill(line, line + target->w, black);
      continue;
    }
    const int sourceRow = rows[y - r.y];
    if (!rowChanged[sourceRow]) continue;
    if (!bands.empty() && bands.back().y + bands.back().h == y)
      ++bands.back().h;
    else
      bands.push_back({r.x, y, r.w, 1});
    std::fill(line, line + r.x, black);
    const std::uint8_t* source = picture_.index.data() + sourceRow * picture_.width;
    Uint32* out = line + r.x;
    for (int x = 0; x < r.w; ++x) out[x] = colours[source[columns[x]] & 15];
    std::fill(line + r.x + r.w, line + target->w, black);
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  std::swap(picture_, shownPicture_);

  if (target != surface) SDL_BlitSurface(target, nullptr, surface, nullptr);
  if (whole)
    SDL_UpdateWindowSurface(window_);
  else if (!bands.empty())
    SDL_UpdateWindowSurfaceRects(window_, bands.data(), static_cast<int>(bands.size()));
}

void WindowHost::ToggleFullScreen() {
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
    SDL_SetWindowFullscreen(window_, 0);
    // Put back the size it had: without a window manager SDL would keep
    // believing the screen's size and draw past the window.
    SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
  } else {
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  forceRedraw_ = true;
}
