// What changed between the picture a front-end shows and the next one, as
// rectangles of source pixels: a front-end then scales, converts and sends
// only those. A blink alone redraws only the cells it turns; anything else
// is drawn whole and compared with what is shown.
#pragma once
#include <cstdint>
#include <vector>

#include "host/picture/blink.h"
#include "host/picture/picture.h"

struct Display;

// Appends the bands of rows in which two pictures of one size differ, each
// as wide as its widest change: a replay adds a few pixels a frame to a
// screen that stays, a menu bar moves within a few rows.
void AppendChangedBands(const Picture& before, const Picture& after, std::vector<PixelRect>& out);

class FrameDiff {
 public:
  // Brings the picture up to the display shown in these phases. After it,
  // Whole() says every pixel counts as changed (the first picture, or a new
  // size or palette); else Changed() lists what changed, none when nothing.
  void Update(const Display& display, BlinkPhases phases);
  bool Whole() const { return whole_; }
  const std::vector<PixelRect>& Changed() const { return changed_; }
  const Picture& Shown() const { return shown_; }

 private:
  // Only the blink phases turned on an unchanged text screen.
  void RedrawTurnedCells(const Display& display, BlinkPhases phases);

  Picture shown_, next_;
  bool any_ = false;
  std::uint64_t version_ = 0;
  BlinkPhases phases_;
  bool whole_ = true;
  std::vector<PixelRect> changed_;
};
