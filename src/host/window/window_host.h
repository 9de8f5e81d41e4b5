// The workstation in an SDL2 window: the emulated display shown as a 4:3
// picture like a VGA monitor, keys from the window, host local time.
#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/picture/blink.h"
#include "host/picture/even_scale.h"
#include "host/picture/frame_diff.h"
#include "host/records/record_strip.h"
#include "host/window/latency_trace.h"
#include "platform/display.h"
#include "platform/host_port.h"

class WindowHost : public HostPort {
 public:
  using Clock = std::chrono::steady_clock;
  WindowHost() = default;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;
  ~WindowHost() override;
  // Opens the window; false when no display can be opened, with the reason
  // in error. The program runs on this host only after it succeeded. The
  // timing trace counts from processStart (LatencyTrace::ProcessStart).
  bool Open(std::string& error, Clock::time_point processStart);

  void Present(const Display& display) override;
  std::optional<KeyEvent> PollKey() override;
  int WaitForKey() override;
  int Delay(std::uint32_t ms) override;
  LocalTime Now() override;
  void ConsoleLine(std::string_view utf8) override;
  ProcessorInfo Processor() override;

  // After a stop with a non-zero exit code: keeps the final text screen, with
  // the run-time error line on it, until a key or a close. Returns at once
  // when the window has been closed already.
  void HoldAfterStop(const Display& display);
  bool Closed() const { return closed_; }

  // The readout's status line under the picture: shown or not (Alt+R turns
  // it), and its text. The picture keeps its 4:3 above it.
  void ShowStatus(bool shown);
  void SetStatus(const std::string& utf8);
  // The overview of the record a strip came from, in a panel at the right of
  // the picture (Alt+O hides and shows it): its strip, or nullptr for a
  // cardiogram that is no record's, which shows no panel. Allowed before
  // Open (false: no panel ever, the first window as wide as the picture).
  void AllowOverview(bool allowed) { overviewAllowed_ = allowed; }
  void SetOverview(std::shared_ptr<const RecordStrip> strip);
  void ShowOverview(bool shown);
  // Told of every new picture before it is drawn, at most once a refresh.
  std::function<void(const Display&)> onNewPicture;

 private:

  void Handle(const SDL_Event& event);
  void DrainEvents();
  // Waits for an event until the deadline (or for good when there is none).
  void WaitEvent(std::optional<Clock::time_point> deadline);
  // When the key event taken now happened, for the trace.
  std::optional<Clock::time_point> KeyEventTime(Uint32 sdlStamp);
  // Shows the picture now if it changed and a refresh is due; returns when
  // the next one will be due, if a change is waiting for it.
  std::optional<Clock::time_point> PresentIfDue();
  std::int64_t ElapsedUs() const;
  Clock::time_point NextBlinkChange() const;
  // Shows the display in these blink phases; whole: every pixel of the
  // window, else only what changed.
  void Draw(BlinkPhases phases, bool whole);
  // Where the picture is scaled to: the window's surface, or a scratch
  // surface of the scaler's format when the window's is another (whole is
  // set when either is new).
  SDL_Surface* DrawingTarget(SDL_Surface* surface, bool& whole);
  // Scales the changed part of the picture (all of it and the black bars
  // around when whole) into the target's 4:3 box; fills written_.
  void Scale(SDL_Surface* target, bool whole);
  // Puts what Scale wrote on the screen.
  void Blit(SDL_Surface* surface, SDL_Surface* target, bool whole);
  void ToggleFullScreen();
  // The status strip's height in a target of this size: the rows its text
  // needs, at least two, within a quarter of the target's height for two
  // rows and half of it for more; 0 while hidden.
  int StatusHeight(int targetWidth, int targetHeight) const;
  // Draws the status strip at the target's foot; adds it to written_.
  void DrawStatus(SDL_Surface* target);
  // Where the picture and the overview panel go in a target area this large.
  struct Boxes;
  Boxes Layout(int width, int height) const;
  bool PanelShown() const { return overviewAllowed_ && overviewShown_ && overview_ != nullptr; }
  // Draws the overview panel into its box, made anew at the box's size.
  void DrawPanel(std::uint32_t* pixels, std::size_t pitch, int x, int y, int width, int height);

  SDL_Window* window_ = nullptr;
  SDL_Surface* scratch_ = nullptr;  // used only when the window's pixels are not XRGB8888
  const Display* display_ = nullptr;
  // The screen HoldAfterStop shows; made only then, as it is as large as
  // the PC's display memory.
  std::unique_ptr<Display> held_;
  // What the window shows at the source's size, and what the last picture
  // changed of it.
  FrameDiff frame_;
  ScaleAxis xs_, ys_;
  std::vector<SDL_Rect> written_;  // the window's rectangles the last Scale wrote
  const SDL_Surface* shownSurface_ = nullptr;
  int shownWidth_ = 0, shownHeight_ = 0;
  int drawnStatusHeight_ = -1;  // the strip's height when last drawn; a change redraws the whole window
  bool manualFullScreen_ = false;
  int windowedX_ = 0, windowedY_ = 0;
  std::deque<KeyEvent> keys_;
  bool sdlStarted_ = false;
  bool closed_ = false;
  bool forceRedraw_ = true;
  int windowedWidth_ = 0, windowedHeight_ = 0;  // the size to go back to from full screen

  // What the window shows now, to tell whether anything changed.
  ShownPicture onScreen_;

  Clock::time_point start_ = Clock::now();
  Clock::duration refresh_ = std::chrono::microseconds(16667);
  Clock::time_point lastPresent_{};
  LatencyTrace trace_;
  // The display server's time stamp of the last key press, until the key
  // event made of it is taken (traced only).
  std::optional<std::uint32_t> serverKeyTime_;

  std::string status_;
  bool statusShown_ = false, statusDirty_ = false;
  bool dropAltText_ = false;  // the text an Alt+R or Alt+O may bring is not typed

  bool overviewAllowed_ = true, overviewShown_ = true;
  std::shared_ptr<const RecordStrip> overview_;
  // The panel as last drawn, for which strip and at how many pixels a
  // millimetre, and its scaling to its box.
  Picture panel_;
  const RecordStrip* panelOf_ = nullptr;
  int panelPpm_ = 0;
  ScaleAxis panelXs_, panelYs_;
};
