#include "measure/trace_cursor.h"

#include <algorithm>
#include <cstddef>

#include "measure/analysis_screens.h"
#include "platform/graphics.h"

namespace {
constexpr int kLastColumn = 578;  // the last column a Step draws at
constexpr int kFirstSample = 5;

// The mark's saved rectangle: its line and the cursor's line beside it.
CursorRect MarkSaved(const CursorShape& s) {
  return {std::min(s.line.x1, s.line.x1 + s.markX), std::min(s.line.y1, s.line.y1 + s.markY),
          std::max(s.line.x2, s.line.x2 + s.markX), std::max(s.line.y2, s.line.y2 + s.markY)};
}
}  // namespace

int MarkWidth(const CursorShape& shape) {
  const CursorRect r = MarkSaved(shape);
  return r.x2 - r.x1 + 1;
}

int MarkHeight(const CursorShape& shape) {
  const CursorRect r = MarkSaved(shape);
  return r.y2 - r.y1 + 1;
}

TraceCursor::TraceCursor(Pc& pc, const SampleTrace& trace, const CursorShape& shape, SavedImage& under)
    : pc_(pc), trace_(trace), shape_(shape), under_(under), next_(shape.firstColumn), nextSample_(kFirstSample) {}

void TraceCursor::Step() {
  const int level = trace_.s[static_cast<std::size_t>(nextSample_)];
  const int row = level + kTraceBase;
  if (shown_) PutBack(pc_, under_);
  const CursorRect& s = shape_.saved;
  const CursorRect& l = shape_.line;
  SaveImage(pc_, under_, next_ + s.x1, row + s.y1, next_ + s.x2, row + s.y2);
  Line(pc_, next_ + l.x1, row + l.y1, next_ + l.x2, row + l.y2);
  column_ = next_;
  level_ = level;
  sample_ = nextSample_;
  shown_ = true;
  next_ += 2;
  ++nextSample_;
}

void TraceCursor::WrapPastEnd() {
  if (next_ <= kLastColumn) return;
  Erase();
  next_ = shape_.firstColumn;
  nextSample_ = kFirstSample;
}

void TraceCursor::Erase() {
  PutBack(pc_, under_);
  shown_ = false;
}

void TraceCursor::DrawMark(SavedImage& mark) const {
  const int row = level_ + kTraceBase;
  const CursorRect r = MarkSaved(shape_);
  const CursorRect& l = shape_.line;
  SaveImage(pc_, mark, column_ + r.x1, row + r.y1, column_ + r.x2, row + r.y2);
  Line(pc_, column_ + l.x1 + shape_.markX, row + l.y1 + shape_.markY, column_ + l.x2 + shape_.markX,
       row + l.y2 + shape_.markY);
}

CursorMark TraceCursor::Where() const { return {column_, level_ + kTraceBase, sample_}; }
