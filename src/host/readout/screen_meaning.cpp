#include "host/readout/screen_meaning.h"

#include <string_view>

#include "platform/cp866.h"
#include "platform/display.h"

namespace {
// The colours the program marks its choices with: the menus' bar (white on
// green) and the chooser's highlight.
constexpr std::uint8_t kMenuBar = 0x2F;
constexpr std::uint8_t kChooserHighlight = 0x39;

std::uint8_t Char(const Display& d, int row, int col) { return d.colourText[(row * kTextCols + col) * 2]; }
std::uint8_t Attr(const Display& d, int row, int col) { return d.colourText[(row * kTextCols + col) * 2 + 1]; }

// Frames, shading and blocks say nothing when read aloud.
bool Decoration(std::uint8_t c) { return (c >= 0xB0 && c <= 0xDF) || c == 0 || c == 0xFF; }

// Columns from..to of a row as text, decoration as blanks, blanks collapsed.
std::string Cells(const Display& d, int row, int from, int to) {
  std::string bytes;
  for (int col = from; col < to; ++col) {
    std::uint8_t c = Char(d, row, col);
    if (Decoration(c)) c = ' ';
    if (c == ' ' && (bytes.empty() || bytes.back() == ' ')) continue;
    bytes += static_cast<char>(c);
  }
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  return cp866::ToUtf8(bytes);
}

struct Run {
  int row = -1, from = 0, to = 0;
};

// The first run of cells in the given colour.
Run FindRun(const Display& d, std::uint8_t attr) {
  for (int row = 0; row < kTextRows; ++row)
    for (int col = 0; col < kTextCols; ++col) {
      if (Attr(d, row, col) != attr) continue;
      Run r{row, col, col};
      while (r.to < kTextCols && Attr(d, row, r.to) == attr) ++r.to;
      return r;
    }
  return {};
}

// A menu's title stands in the top line of its box, above the bar.
std::string MenuTitle(const Display& d, const Run& bar) {
  for (int row = bar.row - 1; row >= 0; --row) {
    if (Char(d, row, bar.from) != 0xCD) continue;  // "═"
    return Cells(d, row, bar.from, bar.to);
  }
  return {};
}

bool Contains(const Display& d, std::string_view cp866Text) {
  const std::string_view cells(reinterpret_cast<const char*>(d.colourText.data()), d.colourText.size());
  std::string chars;
  for (std::size_t i = 0; i < cells.size(); i += 2) chars += cells[i];
  return chars.find(cp866Text) != std::string::npos;
}

// How a chooser entry reads: a drive, a directory or a file.
std::string ChooserEntry(std::string entry) {
  if (entry.size() > 2 && entry.front() == '[') return "диск " + entry.substr(1, entry.find(':'));
  if (entry == "<..>") return "каталог выше";
  if (entry.size() > 2 && entry.front() == '<') return "каталог " + entry.substr(1, entry.size() - 2);
  return entry;
}
}  // namespace

ScreenMeaning ReadTextScreen(const Display& d) {
  ScreenMeaning m;
  for (int row = 0; row < kTextRows; ++row)
    if (std::string r = Cells(d, row, 0, kTextCols); !r.empty()) m.rows.push_back(std::move(r));

  if (Run bar = FindRun(d, kMenuBar); bar.row >= 0) {
    const std::string title = MenuTitle(d, bar);
    m.screen = title.find("верно") != std::string::npos ? "confirm" : "menu";
    m.sentence = (title.empty() ? "" : title + ": ") + Cells(d, bar.row, bar.from, bar.to);
    return m;
  }
  if (Run light = FindRun(d, kChooserHighlight); light.row >= 0) {
    m.screen = "chooser";
    m.sentence = ChooserEntry(Cells(d, light.row, light.from, light.to));
    return m;
  }
  if (Contains(d, "ВВОД  ДАННЫХ"_cp) && CursorVisible(d)) {
    // The field being typed: its prompt and text up to the cursor, and the
    // stored value the line below offers.
    m.screen = "form";
    const int row = d.cursorRow - 1;
    if (row >= 0 && row < kTextRows) {
      m.sentence = Cells(d, row, 0, kTextCols);
      if (row + 1 < kTextRows)
        if (std::string stored = Cells(d, row + 1, 0, kTextCols); !stored.empty())
          m.sentence += (m.sentence.ends_with(':') ? " " : ". ") + stored;
    }
    return m;
  }
  m.screen = "text";
  // The rows between the program's top and bottom bars, or all of them on a
  // screen without bars.
  for (const std::string& r : m.rows) m.sentence += (m.sentence.empty() ? "" : ". ") + r;
  return m;
}
