#include "chooser/file_chooser.h"

#include <algorithm>

#include "chooser/drive_list.h"
#include "platform/dos_files.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/runtime_error.h"
#include "platform/text_console.h"
#include "records.h"

namespace {
using namespace key;
constexpr int kCellWidth = 13;  // a cell's share of the row; its text may be 14 long

struct Grid {
  int left, right, top, bottom;
  int cols, rows, cells;
  std::uint8_t attr, highlight;
};

struct View {
  int pageStart = 1;  // entry number in the top-left cell
  int pos = 0;        // selected cell, 0 = top left, row by row
};

int CellAt(const Grid& g, int pos) {
  int col = g.left + 2 + kCellWidth * (pos % g.cols);
  int row = g.top + 1 + pos / g.cols;
  return row * kTextCols + col;
}

// Text straight into cells; nothing past the screen's end is touched.
void Put(Pc& pc, int cell, std::string_view text, std::uint8_t attr) {
  for (char c : text) {
    if (cell < 0 || cell >= kTextCols * kTextRows) return;
    PokeCell(pc, cell++, static_cast<std::uint8_t>(c), attr);
  }
}

void DrawFrame(Pc& pc, const Grid& g) {
  auto box = "╔═╗║║╚═╝"_cp;
  for (int y = g.top; y <= g.bottom; ++y) {
    for (int x = g.left; x <= g.right; ++x) {
      std::uint8_t ch = ' ';
      bool top = y == g.top, bottom = y == g.bottom, l = x == g.left, r = x == g.right;
      if (top) ch = static_cast<std::uint8_t>(l ? box[0] : r ? box[2] : box[1]);
      else if (bottom) ch = static_cast<std::uint8_t>(l ? box[5] : r ? box[7] : box[6]);
      else if (l) ch = static_cast<std::uint8_t>(box[3]);
      else if (r) ch = static_cast<std::uint8_t>(box[4]);
      if (x >= 0 && x < kTextCols && y >= 0 && y < kTextRows) PokeCell(pc, y * kTextCols + x, ch, g.attr);
    }
  }
}

void Bar(Pc& pc, const Grid& g, int pos, std::uint8_t attr) {
  int cell = CellAt(g, pos);
  for (int i = 0; i < kCellWidth && cell + i < kTextCols * kTextRows; ++i) PokeAttr(pc, cell + i, attr);
}

void ShowPage(Pc& pc, const Grid& g, const EntryList& list, View& v, int pageStart) {
  v.pageStart = pageStart;
  v.pos = 0;
  for (int i = 0; i < g.cells; ++i) {
    int n = pageStart + i;
    std::string text = n <= list.EntryCount ? list.slots[static_cast<std::size_t>(n)] : std::string();
    text.resize(14, ' ');
    Put(pc, CellAt(g, i), text, g.attr);
  }
}

bool Exists(const EntryList& list, const View& v, int pos) { return v.pageStart + pos <= list.EntryCount; }

void Move(Pc& pc, const Grid& g, const EntryList& list, View& v, std::uint8_t code) {
  int row = v.pos / g.cols;
  bool paged = list.EntryCount > g.cells;
  bool firstPage = v.pageStart == 1;
  // A page past the end is shown once, empty; none beyond it, so that a
  // window of one row cannot page on for ever.
  auto next = [&] {
    if (v.pageStart <= list.EntryCount) ShowPage(pc, g, list, v, v.pageStart + g.cells);
  };
  auto previous = [&] { ShowPage(pc, g, list, v, v.pageStart - g.cells); };
  switch (code) {
    case kUp:
      if (row > 0) v.pos -= g.cols;
      else if (paged && !firstPage) previous();
      break;
    case kDown:
      if (paged && row == g.rows - 1) next();
      else if (row < g.rows - 1 && Exists(list, v, v.pos + g.cols)) v.pos += g.cols;
      break;
    case kRight:
      if (paged && v.pos == g.cells - 1) next();
      else if (v.pos + 1 < g.cells && Exists(list, v, v.pos + 1)) v.pos += 1;
      break;
    case kLeft:
      if (v.pos > 0) v.pos -= 1;
      else if (paged && !firstPage) previous();
      break;
  }
}

void GoHome(Pc& pc, const std::string& programDir) {
  if (int err = ChangeDir(pc, programDir)) RunError(pc, err);
}
}  // namespace

std::string FileChooser(Pc& pc, const ChooserSettings& settings, const std::string& programDir) {
  Grid g{};
  g.left = settings.Left;
  g.right = settings.Right - settings.Left < 16 ? settings.Left + 16 : settings.Right;
  g.top = settings.Top;
  g.bottom = settings.Bottom;
  g.cols = (g.right - g.left - 2) / kCellWidth;
  g.attr = settings.WindowAttr;
  g.highlight = settings.HighlightAttr;

  EntryList list;
  for (;;) {
    ScanEntries(pc, list, settings.Mask, settings.SearchAttr);
    g.rows = std::max(g.bottom - g.top - 1, 1);
    g.cells = g.cols * g.rows;
    DrawFrame(pc, g);
    for (int i = 0; i < std::min<int>(list.EntryCount, g.cells); ++i)
      Put(pc, CellAt(g, i), list.slots[static_cast<std::size_t>(i + 1)], g.attr);

    View v;
    std::uint8_t code = 0;
    for (;;) {
      Bar(pc, g, v.pos, g.highlight);
      code = KeyRead(pc);
      if (code == 0) code = KeyRead(pc);
      Bar(pc, g, v.pos, g.attr);
      if (code == kEsc || code == kF10) {
        GoHome(pc, programDir);
        return {};
      }
      if (code == kEnter || (code >= kF1 && code <= kF9)) {
        // A cell with no entry offers nothing to take.
        if (Exists(list, v, v.pos)) break;
        continue;
      }
      Move(pc, g, list, v, code);
    }

    int selected = v.pageStart + v.pos;
    const std::string& entry = list.slots[static_cast<std::size_t>(selected)];
    if (selected <= list.DriveCount) {
      DosSelectDrive(pc, entry[1] - 'A');
      continue;
    }
    if (selected <= list.DriveCount + list.DirCount) {
      std::string name = entry.substr(1, entry.size() >= 2 ? entry.size() - 2 : 0);
      DosChDir(pc, name);
      continue;
    }
    std::string path = FullPath(pc, entry);
    if (settings.ReturnHome) GoHome(pc, programDir);
    return path;
  }
}
