/*
 * Wraps text for the report's pages and rules their millimetre grid. Lines fills each line
 * greedily, measuring every candidate through Page::Width, and so with the Drawing's own font
 * widths; a word is cut only when it is too wide for a line by itself.
 */
#include "host/pdf/layout_page.h"

#include <cmath>

std::vector<std::string> Page::Lines(const std::string& text, double width, double points, bool strong) const {
  std::vector<std::string> lines;
  std::string line;
  auto fits = [&](const std::string& t) { return Width(t, points, strong) <= width; };
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (fits(line.empty() ? word : line + " " + word)) {
      line = line.empty() ? word : line + " " + word;
      continue;
    }
    if (!line.empty()) lines.push_back(line), line.clear();
    while (!fits(word)) {
      // The longest head of the word that fits, whole characters only.
      std::size_t cut = 0;
      for (std::size_t i = 0; i < word.size();) {
        std::size_t next = i + 1;
        while (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80) ++next;
        if (!fits(word.substr(0, next))) break;
        i = cut = next;
      }
      if (cut == 0) break;  // not one character fits: it goes as it is
      // Cuts after the last backslash in the head: for C:\data\file with ten characters fitting,
      // the cut moves from 10 to 8, leaving "file" whole. A backslash at the very start is passed
      // over.
      const std::size_t slash = word.rfind('\\', cut - 1);
      if (slash != std::string::npos && slash > 0 && slash + 1 < cut) cut = slash + 1;
      lines.push_back(word.substr(0, cut));
      word.erase(0, cut);
    }
    // What remains of a cut word opens the next line, and later words may still join it.
    line = word;
  }
  // Empty text still gives one empty line, so the result is never empty.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

void DrawMillimetreGrid(const Page& p, double left, double top, double right, double bottom) {
  // Minor lines first, so the major ones lie over them.
  for (int pass = 0; pass < 2; ++pass) {
    const double width = pass == 0 ? 0.1 : 0.2;
    const Rgb colour = pass == 0 ? kMinorLine : kMajorLine;
    // Lines are counted from the left edge, so a box 12 mm wide has major lines at 0, 5 and 10.
    for (int i = 0; i <= static_cast<int>(std::lround(right - left)); ++i)
      if ((i % 5 == 0) == (pass == 1)) p.Line(left + i, top, left + i, bottom, width, colour);
    for (int i = 0; i <= static_cast<int>(std::lround(bottom - top)); ++i)
      if ((i % 5 == 0) == (pass == 1)) p.Line(left, top + i, right, top + i, width, colour);
  }
}
