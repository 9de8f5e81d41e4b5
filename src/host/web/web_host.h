// The workstation in a web page: the emulated display drawn on a canvas
// through the same picture code as the window, keys from the page through
// the shared key table, the browser's clock. The program's blocking waits
// become yields to the browser.
#pragma once
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "host/common/blink.h"
#include "host/common/frame_diff.h"
#include "platform/host_port.h"

class WebHost : public HostPort {
 public:
  // clockStart: civil seconds the clock starts at; none: the local time.
  explicit WebHost(std::optional<std::time_t> clockStart);

  void Present(const Display& display) override;
  std::optional<KeyEvent> PollKey() override;
  int WaitForKey() override;
  int Delay(std::uint32_t ms) override;
  LocalTime Now() override;
  void ConsoleLine(std::string_view utf8) override;
  ProcessorInfo Processor() override;

  // Shows the last picture now, whatever the refresh.
  void Flush();
  // Told of every new picture before it is shown, at most once a refresh.
  std::function<void(const Display&)> onNewPicture;

 private:
  void TakeBrowserKeys();
  // Shows the picture if it changed and a refresh is due; returns when the
  // next one will be due (page milliseconds), if a change is waiting.
  std::optional<double> PresentIfDue(bool now = false);
  // When the blink next changes what is shown, if anything blinks.
  std::optional<double> NextBlinkChange() const;
  std::int64_t ElapsedUs() const;
  // Sends what changed of the picture to the canvas.
  void Draw(BlinkPhases phases);
  void Send(const PixelRect& r);
  // Puts the page's cursor where the display has it, if it moved.
  void ShowCursor();

  std::optional<std::time_t> clockStart_;
  double startMs_;
  const Display* display_ = nullptr;
  std::deque<KeyEvent> keys_;
  FrameDiff frame_;
  std::vector<std::uint8_t> rgba_;  // one rectangle's pixels on their way to the canvas
  ShownPicture shown_;
  double lastPresentMs_ = 0;
  // The cursor the page shows: its box and colour (w = 0: none).
  PixelRect cursor_;
  int cursorRgb_ = -1;
};
