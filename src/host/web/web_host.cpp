#include "host/web/web_host.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "host/picture/blink.h"
#include "host/common/key_table.h"
#include "host/web/browser_calls.h"
#include "platform/display.h"

namespace {

// A picture at most once a display refresh; the page's canvas shows it at
// the browser's next frame.
constexpr double kRefreshMs = 1000.0 / 60;
// Browser timers count whole milliseconds and fire a little late, and the
// replay's 296 delays of 10 ms would add that up: the last stretch of a
// delay is waited out by watching the clock.
constexpr double kFinalStretchMs = 1;
// A timer set from a timer waits 4 ms at least: a shorter sleep would
// overrun the end of a delay.
constexpr double kShortestTimerMs = 4;

// Whether a UTF-8 text is exactly one character: a key that types it.
bool OneCharacter(const char* s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  const std::size_t length = std::strlen(s);
  const std::size_t want = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  return length > 0 && length == want;
}

}  // namespace

WebHost::WebHost(std::optional<std::time_t> clockStart) : clockStart_(clockStart), startMs_(BrowserNowMs()) {}

void WebHost::Present(const Display& display) { display_ = &display; }

void WebHost::TakeBrowserKeys() {
  char code[32], key[32];
  for (int mods; (mods = BrowserNextKey(code, sizeof code, key, sizeof key)) >= 0;) {
    KeyPress press;
    press.usage = UsageOfKeyCode(code);
    press.ctrl = (mods & 1) != 0;
    press.alt = (mods & 2) != 0;
    const bool meta = (mods & 4) != 0;
    const bool typesText = OneCharacter(key);
    if (typesText && static_cast<unsigned char>(key[0]) < 0x80 && std::isalpha(static_cast<unsigned char>(key[0])))
      press.latin = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    // A keypad key that types a digit has Num Lock on.
    press.numLock = typesText;
    if (auto pc = TranslateKeyPress(press)) {
      keys_.push_back(*pc);
    } else if (typesText && !meta && !(press.ctrl && !press.alt)) {
      TranslateText(key, keys_);
    }
  }
}

std::optional<KeyEvent> WebHost::PollKey() {
  TakeBrowserKeys();
  PresentIfDue();
  BrowserNoteKeyTest();
  if (keys_.empty()) return std::nullopt;
  KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

int WebHost::WaitForKey() {
  TakeBrowserKeys();
  while (keys_.empty()) {
    auto wake = PresentIfDue();
    if (auto blink = NextBlinkChange(); blink && (!wake || *blink < *wake)) wake = blink;
    BrowserWaitForKey(wake ? std::max(0.0, *wake - BrowserNowMs()) : -1);
    TakeBrowserKeys();
  }
  return 0;
}

int WebHost::Delay(std::uint32_t ms) {
  const double deadline = BrowserNowMs() + ms;
  for (;;) {
    auto wake = PresentIfDue();
    const double now = BrowserNowMs();
    const double left = deadline - now;
    if (left <= kFinalStretchMs + kShortestTimerMs) {
      while (BrowserNowMs() < deadline) {
      }
      return 0;
    }
    double until = deadline - kFinalStretchMs;
    if (wake) until = std::min(until, *wake);
    if (auto blink = NextBlinkChange()) until = std::min(until, *blink);
    BrowserSleep(std::max(kShortestTimerMs, std::floor(until - now)));
  }
}

LocalTime WebHost::Now() {
  if (clockStart_) {
    const std::int64_t ms = ElapsedUs() / 1000;
    std::time_t t = *clockStart_ + static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
            tm.tm_hour,        tm.tm_min,     tm.tm_sec,  static_cast<int>(ms % 1000 / 10)};
  }
  int f[8];
  BrowserLocalTime(f);
  return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7] / 10};
}

void WebHost::ConsoleLine(std::string_view utf8) { BrowserConsoleLine(std::string(utf8).c_str()); }

// A page cannot see the processor it runs on; it says what runs the program.
ProcessorInfo WebHost::Processor() { return {"WebAssembly", 0}; }

void WebHost::Flush() { PresentIfDue(true); }

std::int64_t WebHost::ElapsedUs() const { return static_cast<std::int64_t>((BrowserNowMs() - startMs_) * 1000); }

std::optional<double> WebHost::NextBlinkChange() const {
  if (!shown_.Blinks()) return std::nullopt;
  return startMs_ + static_cast<double>(NextBlinkChangeUs(ElapsedUs())) / 1000;
}

std::optional<double> WebHost::PresentIfDue(bool now) {
  if (!display_) return std::nullopt;
  // The canvas's size on the screen changed (the page was resized, or moved
  // to a screen of another pixel density): the picture is scaled anew.
  int width = 0, height = 0;
  BrowserCanvasTarget(&width, &height);
  if (width != targetWidth_ || height != targetHeight_) rescale_ = true;
  targetWidth_ = width;
  targetHeight_ = height;
  const auto phases = PictureToShow(shown_, *display_, ElapsedUs(), rescale_);
  if (!phases) return std::nullopt;
  const double at = BrowserNowMs();
  if (!now && shown_.any && at < lastPresentMs_ + kRefreshMs) return lastPresentMs_ + kRefreshMs;
  if (onNewPicture && (!shown_.any || shown_.version != display_->version)) onNewPicture(*display_);
  Draw(*phases, rescale_);
  rescale_ = false;
  NoteShown(shown_, *display_, *phases);
  lastPresentMs_ = at;
  return std::nullopt;
}

void WebHost::Draw(BlinkPhases phases, bool whole) {
  frame_.Update(*display_, phases);
  const Picture& p = frame_.Shown();
  // The picture is scaled here, as the window scales it (whole factors
  // pixel for pixel, the fraction left by area averaging), to the canvas's
  // own pixels on the screen: the browser then shows it one to one, and no
  // stroke comes out doubled in a pattern.
  const int width = targetWidth_ > 0 ? targetWidth_ : p.width;
  const int height = targetHeight_ > 0 ? targetHeight_ : p.height;
  if (xs_.source != p.width || xs_.target != width) xs_ = MakeScaleAxis(p.width, width), whole = true;
  if (ys_.source != p.height || ys_.target != height) ys_ = MakeScaleAxis(p.height, height), whole = true;
  if (whole || frame_.Whole()) {
    Send(0, 0, width, height);
  } else {
    if (frame_.Changed().empty()) return;
    for (const PixelRect& c : frame_.Changed()) {
      int x0, x1, y0, y1;
      TargetSpan(xs_, c.x, c.x + c.w, x0, x1);
      TargetSpan(ys_, c.y, c.y + c.h, y0, y1);
      if (x1 > x0 && y1 > y0) Send(x0, y0, x1, y1);
    }
  }
  BrowserPictureShown();
}

void WebHost::Send(int x0, int y0, int x1, int y1) {
  const int w = x1 - x0, h = y1 - y0;
  const std::size_t count = static_cast<std::size_t>(w) * h;
  scaled_.resize(count);
  ScaleRegion(frame_.Shown(), xs_, ys_, x0, y0, x1, y1, scaled_.data(), static_cast<std::size_t>(w));
  rgba_.resize(count * 4);
  std::uint8_t* out = rgba_.data();
  for (const std::uint32_t xrgb : scaled_) {
    *out++ = static_cast<std::uint8_t>(xrgb >> 16);
    *out++ = static_cast<std::uint8_t>(xrgb >> 8);
    *out++ = static_cast<std::uint8_t>(xrgb);
    *out++ = 255;
  }
  BrowserShowRect(xs_.target, ys_.target, rgba_.data(), x0, y0, w, h);
}
