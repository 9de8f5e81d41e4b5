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

#include "host/picture/blink.h"
#include "host/picture/even_scale.h"
#include "host/picture/frame_diff.h"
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
  // Sends what changed of the picture (all of it when whole) to the canvas,
  // scaled to the canvas's size on the screen.
  void Draw(BlinkPhases phases, bool whole);
  // Scales the canvas pixels [x0, x1) x [y0, y1) and sends them.
  void Send(int x0, int y0, int x1, int y1);

  std::optional<std::time_t> clockStart_;
  double startMs_;
  const Display* display_ = nullptr;
  std::deque<KeyEvent> keys_;
  FrameDiff frame_;
  ScaleAxis xs_, ys_;
  int targetWidth_ = 0, targetHeight_ = 0;  // the canvas's pixels on the screen (0: the picture's)
  bool rescale_ = false;                     // drawn whole at the next picture, at the new size
  std::vector<std::uint32_t> scaled_;  // one rectangle, scaled
  std::vector<std::uint8_t> rgba_;     // the same on its way to the canvas
  ShownPicture shown_;
  double lastPresentMs_ = 0;
};
