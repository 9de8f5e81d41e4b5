// The measuring screens' cursor on the trace. Each Space steps it one sample
// (two columns) to the right; past the right end it goes away and the next
// Space starts it again on the left. What it covers is saved before it is
// drawn and put back when it moves or goes, and so is what a mark left
// beside it covers.
#pragma once

#include "measure/cursor_images.h"
#include "records.h"

struct Pc;

// A rectangle of pixels relative to the point the cursor stands on: its
// column, and the row its sample is drawn on (level + kTraceBase).
struct CursorRect {
  int x1, y1, x2, y2;
};

// How one screen's cursor looks.
struct CursorShape {
  int firstColumn;    // where the first Space puts it, over sample 5
  CursorRect line;    // the line drawn
  CursorRect saved;   // what is saved under it: the line, or more
  int markX, markY;   // a mark is the line moved this far
};

// The width and height of a mark's saved picture: the mark and the
// cursor's line beside it.
int MarkWidth(const CursorShape& shape);
int MarkHeight(const CursorShape& shape);

class TraceCursor {
 public:
  // `under` keeps what the cursor covers; it lives as long as the cursor.
  TraceCursor(Pc& pc, const SampleTrace& trace, const CursorShape& shape, SavedImage& under);

  // Space: the cursor moves onto the next sample, or onto the first after
  // it went away.
  void Step();
  // When the last Step went past the right end, the cursor goes away and the
  // next Step starts on the left.
  void WrapPastEnd();
  // What the cursor covers put back; it still stands where it stood.
  void Erase();
  // A mark drawn beside the cursor; `mark` keeps what it covers, taking in
  // the cursor's line, which is white while it is saved.
  void DrawMark(SavedImage& mark) const;

  // Drawn by a Step and not erased or gone past the end since.
  bool Shown() const { return shown_; }
  // Where the cursor stands: its column, its sample's row and that sample
  // (0, 0, 0 before the first Step).
  CursorMark Where() const;
  int Level() const { return level_; }

 private:
  Pc& pc_;
  const SampleTrace& trace_;
  const CursorShape& shape_;
  SavedImage& under_;
  int next_;      // the column the next Step draws at
  int nextSample_;
  int column_ = 0, level_ = 0, sample_ = 0;
  bool shown_ = false;
};
