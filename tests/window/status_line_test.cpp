// The window's readout strip: the text wrapped into as many rows as it needs,
// nothing of it cut, at every window size from 1280x720 up.
#include <gtest/gtest.h>

#include <string>

#include "host/window/status_line.h"
#include "platform/cp866.h"

namespace {
// As long as the results screen's readout gets once a report is written, a
// long record number and every norm outside included.
std::string LongReadout() {
  std::string s = "Results: ";
  for (int i = 0; i < 4; ++i) s += "Q-T 0.53 s (the end mark past the T wave's end), ";
  s += "pulse  75";
  for (int i = 0; i < 5; ++i) s += ", T -0.30 mV (inverted, from the isoline)";
  s += " · QTc (Bazett) 584 ms from Q-T and R-R as shown · OUTSIDE THE NORM: T inverted, Q-T prolonged · "
       "Enter writes the report, F10 prints, Esc leaves · report written: 12345678~1.inf and its PDF "
       "12345678~1.pdf, as «1234567890/1998-ОТД» named another record's report";
  return s;
}
}  // namespace

TEST(StatusLine, RowsHoldEveryCharacterWithinTheirWidth) {
  const std::string longWord = "report written: /" + std::string(300, 'x') + "/1234_98.inf";
  for (const std::string& text : {LongReadout(), longWord, std::string("two words"), std::string(40, ' ')})
    for (int columns : {1, 9, 10, 159, 239}) {
      SCOPED_TRACE(std::to_string(columns) + ": " + text.substr(0, 20));
      std::string joined;
      for (const std::string& row : StatusRows(text, columns)) {
        EXPECT_LE(row.size(), static_cast<std::size_t>(columns));
        joined += row;
      }
      EXPECT_EQ(joined, cp866::FromUtf8(text));
    }
  // A break falls after a blank near the row's end, not inside a word.
  const auto rows = StatusRows("report written: 1234_98.inf", 20);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "report written: ");
}

TEST(StatusLine, TheStripGrowsToEveryRowWithinHalfTheWindowFrom1280x720Up) {
  const std::string text = LongReadout();
  EXPECT_EQ(StatusLineHeight("short", 1280, 720), 32);  // two rows, as a short text always had
  for (int width = 1280; width <= 3840; width += 80)
    for (int height = 720; height <= 2160; height += 60) {
      const int scale = StatusLineScale(height);
      const auto rows = StatusRows(text, StatusColumns(width, scale)).size();
      const int strip = StatusLineHeight(text, width, height);
      EXPECT_EQ(strip, static_cast<int>(std::max<std::size_t>(2, rows)) * 16 * scale) << width << "x" << height;
      EXPECT_LE(strip, height / 2) << width << "x" << height;
    }
}
