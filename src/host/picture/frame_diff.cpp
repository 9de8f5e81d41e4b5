/*
 * Keeps a copy of the picture last shown and works out which rectangles of it a new display state
 * alters. Update redraws single cells in place while a text screen's version stands still;
 * otherwise it renders into a second picture, compares the two and swaps them. The change list
 * starts afresh on each Update, so it must be read before the next.
 */
#include "host/picture/frame_diff.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/display.h"

void AppendChangedBands(const Picture& before, const Picture& after, std::vector<PixelRect>& out) {
  const int width = after.width;
  const std::size_t firstNew = out.size();
  for (int y = 0; y < after.height; ++y) {
    const std::uint8_t* a = after.index.data() + static_cast<std::size_t>(y) * width;
    const std::uint8_t* b = before.index.data() + static_cast<std::size_t>(y) * width;
    if (std::memcmp(a, b, static_cast<std::size_t>(width)) == 0) continue;
    // The memcmp above found a difference, so neither scan needs a bounds check: changes in
    // columns 3 and 7 alone give from 3, to 8.
    int from = 0, to = width;
    while (a[from] == b[from]) ++from;
    while (a[to - 1] == b[to - 1]) --to;
    PixelRect* last = out.size() > firstNew ? &out.back() : nullptr;
    if (last && last->y + last->h == y) {
      // Taken before x moves, since w counts from the old x: a band at 10 of width 5 meeting a
      // change [12, 20) becomes x 10, w 10.
      const int right = std::max(last->x + last->w, to);
      last->x = std::min(last->x, from);
      last->w = right - last->x;
      ++last->h;
    } else {
      out.push_back({from, y, to - from, 1});
    }
  }
}

void FrameDiff::Update(const Display& display, BlinkPhases phases) {
  changed_.clear();
  const bool sameText = any_ && display.version == version_ && display.mode == Display::Mode::Text &&
                        shown_.width == kTextCols * kTextCellWidth && shown_.height == kTextRows * kTextCellHeight;
  if (sameText) {
    whole_ = false;
    RedrawTurnedCells(display, phases);
  } else {
    RenderPicture(display, phases.chars, phases.cursor, next_);
    // A new palette alters colours while the indexes stay equal, which a comparison of indexes
    // would miss.
    whole_ = !any_ || next_.width != shown_.width || next_.height != shown_.height ||
             std::memcmp(next_.palette.data(), shown_.palette.data(), sizeof next_.palette) != 0;
    // Must come before the swap, while shown_ still holds the old picture.
    if (!whole_) AppendChangedBands(shown_, next_, changed_);
    std::swap(next_, shown_);
  }
  any_ = true;
  version_ = display.version;
  phases_ = phases;
}

void FrameDiff::RedrawTurnedCells(const Display& d, BlinkPhases phases) {
  const bool cursorTurned = phases.cursor != phases_.cursor, charsTurned = phases.chars != phases_.chars;
  if (!cursorTurned && !charsTurned) return;
  const int cursorCell = (d.cursorRow - 1) * kTextCols + (d.cursorCol - 1);
  for (int cell = 0; cell < kTextCols * kTextRows; ++cell) {
    const bool atCursor = cursorTurned && cell == cursorCell;
    const bool blinks = charsTurned && (d.colourText[2 * cell + 1] & 0x80);
    if (!atCursor && !blinks) continue;
    RenderTextCell(d, phases.chars, phases.cursor, cell, shown_);
    const PixelRect r{cell % kTextCols * kTextCellWidth, cell / kTextCols * kTextCellHeight, kTextCellWidth,
                      kTextCellHeight};
    // Neighbouring cells in one text row join: cells 5 and 6 give x 40, w 16. Cells 79 and 80
    // differ in y and stay apart.
    if (!changed_.empty() && changed_.back().y == r.y && changed_.back().x + changed_.back().w == r.x)
      changed_.back().w += r.w;
    else
      changed_.push_back(r);
  }
}
