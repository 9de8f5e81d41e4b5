#include "textui/menu_select.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "platform/pc.h"
#include "textui/text_output.h"

void PaintBar(Pc& pc, int row, int col, int height, int width, std::uint8_t attr) {
  for (int r = row; r <= row + std::max(height, 1) - 1; ++r) {
    for (int c = col; c <= col + std::max(width, 1) - 1; ++c) {
      GotoXY(pc, c, r);
      VideoWriteAtCursor(pc, VideoReadAtCursor(pc).ch, attr);
    }
  }
}

void WriteItem(Pc& pc, int row, int col, std::uint8_t attr, std::string_view text) {
  const std::uint8_t saved = TextAttr(pc);
  SetTextAttr(pc, attr);
  GotoXY(pc, col, row);
  ConsoleWrite(pc, text);
  ConsoleLineBreak(pc);
  SetForeground(pc, saved);
}

int MenuSelect(Pc& pc, int initial, const MenuItems& items, int count, int x, int y,
               std::uint8_t normal, std::uint8_t highlight, std::string_view title) {
  const int w = static_cast<int>(items[1].size());
  DrawBox(pc, x - 1, y - 1, x + w, y + count, title, 15, 1);
  for (int k = 1; k <= count; ++k) WriteItem(pc, y + k - 1, x, normal, items[k]);
  int cur = initial;
  PaintBar(pc, y + cur - 1, x, 1, w, highlight);
  // A typed "H" or "P" has the code of Up or Down and moves the bar the
  // same way.
  for (;;) {
    std::uint8_t key = KeyRead(pc);
    if (key == key::kEnter) return cur;
    if (key == key::kEsc) return 0;
    if (key == key::kExtended) key = KeyRead(pc);
    if (key == key::kUp || key == key::kDown) {
      PaintBar(pc, y + cur - 1, x, 1, w, normal);
      if (key == key::kUp)
        cur = cur == 1 ? count : cur - 1;
      else
        cur = cur == count ? 1 : cur + 1;
      PaintBar(pc, y + cur - 1, x, 1, w, highlight);
    }
  }
}
