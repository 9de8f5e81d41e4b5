// The toolkit's cell writers, boxes, coloured text and the attribute rules
// that decide what each of them leaves behind.
#include <gtest/gtest.h>

#include "test_host.h"
#include "textui/text_output.h"

namespace {
// Both helpers take 0-based columns and rows, as FillCells and PutText do, and turn them into a
// cell index at 80 cells a row. DrawBox, WriteAt, GotoXY, WhereX and WhereY count from 1, so their
// positions lose 1 before they come here.
std::uint8_t Ch(const Pc& pc, int col0, int row0) { return PeekChar(pc, row0 * 80 + col0); }
std::uint8_t At(const Pc& pc, int col0, int row0) { return PeekAttr(pc, row0 * 80 + col0); }
}  // namespace

TEST(FillCells, EmptyWhenCornersCrossAndOneCellWhenEqual) {
  TestPc t;
  // Each of these two calls crosses on one axis only, 5 > 4 across and then 6 > 5 down, so both
  // comparisons are needed for the page to stay blank.
  FillCells(t.pc, 5, 5, 4, 6, 'X', 0x1F);
  FillCells(t.pc, 5, 6, 6, 5, 'X', 0x1F);
  for (int c = 0; c < 2000; ++c) ASSERT_EQ(PeekChar(t.pc, c), ' ');
  FillCells(t.pc, 7, 8, 7, 8, 'Y', 0x2E);
  EXPECT_EQ(Ch(t.pc, 7, 8), 'Y');
  EXPECT_EQ(At(t.pc, 7, 8), 0x2E);
  EXPECT_EQ(Ch(t.pc, 8, 8), ' ');
}

TEST(PutText, RunsOnIntoTheNextRowAndMovesNoCursor) {
  TestPc t;
  // Five characters fit in columns 75 to 79. F goes to cell 3 * 80 + 80 = 320, which is column 0
  // of row 4.
  PutText(t.pc, 75, 3, 0x74, "ABCDEFGHIJ");
  EXPECT_EQ(Ch(t.pc, 79, 3), 'E');
  EXPECT_EQ(Ch(t.pc, 0, 4), 'F');
  EXPECT_EQ(Ch(t.pc, 4, 4), 'J');
  EXPECT_EQ(At(t.pc, 4, 4), 0x74);
  EXPECT_EQ(WhereX(t.pc), 1);
  EXPECT_EQ(WhereY(t.pc), 1);
}

TEST(DrawBox, MainMenuGeometryTitleAndShadow) {
  TestPc t;
  // A non-blank character and an attribute other than 7 make it visible which cells the shadow
  // recolours and that it keeps their characters.
  FillCells(t.pc, 0, 0, 79, 24, 176, 0x0F);
  DrawBox(t.pc, 27, 11, 55, 17, " Главное  меню "_cp, 15, 1);
  // 1-based columns and rows; the cells are 0-based.
  auto ch = [&](int c, int r) { return Ch(t.pc, c - 1, r - 1); };
  auto at = [&](int c, int r) { return At(t.pc, c - 1, r - 1); };
  EXPECT_EQ(ch(27, 11), 201);
  EXPECT_EQ(ch(55, 11), 187);
  // The 15-character title is centred in the 29 columns: (29 - 15) / 2 = 7 cells, corner included,
  // come before it, so it covers columns 34 to 48.
  for (int c = 28; c <= 33; ++c) EXPECT_EQ(ch(c, 11), 205) << c;
  for (int c = 49; c <= 54; ++c) EXPECT_EQ(ch(c, 11), 205) << c;
  EXPECT_EQ(ch(34, 11), ' ');
  EXPECT_EQ(ch(35, 11), static_cast<std::uint8_t>("Г"_cp[0]));
  EXPECT_EQ(ch(48, 11), ' ');
  EXPECT_EQ(at(40, 11), 0x1F);
  EXPECT_EQ(ch(27, 17), 200);
  EXPECT_EQ(ch(55, 17), 188);
  EXPECT_EQ(ch(27, 14), 186);
  EXPECT_EQ(ch(40, 14), ' ');
  EXPECT_EQ(at(40, 14), 0x1F);
  // Shadow: characters kept, attribute 7; none on the top row.
  for (int r = 12; r <= 17; ++r) {
    EXPECT_EQ(at(56, r), 7) << r;
    EXPECT_EQ(at(57, r), 7) << r;
    EXPECT_EQ(ch(56, r), 176);
  }
  // The bottom shadow starts two columns in from the left edge, 27 + 2, and ends two past the
  // right one, 55 + 2; the cells just outside keep 0x0F.
  for (int c = 29; c <= 57; ++c) EXPECT_EQ(at(c, 18), 7) << c;
  EXPECT_EQ(at(28, 18), 0x0F);
  EXPECT_EQ(at(56, 11), 0x0F);
  EXPECT_EQ(at(58, 12), 0x0F);
  // The title went through the console and left the cursor after it.
  EXPECT_EQ(WhereX(t.pc), 49);
  EXPECT_EQ(WhereY(t.pc), 11);
}

TEST(DrawBox, TitleThatJustFitsAndOneTooLong) {
  TestPc t;
  // x2 - x1 - 2 = 8 characters fit, with one border cell left of them.
  DrawBox(t.pc, 1, 1, 11, 3, "ABCDEFGH", 15, 1);
  // Nine cells lie between the corners, and the one the title leaves over goes to its left.
  EXPECT_EQ(Ch(t.pc, 1, 0), 205);
  EXPECT_EQ(Ch(t.pc, 2, 0), 'A');
  EXPECT_EQ(Ch(t.pc, 9, 0), 'H');
  EXPECT_EQ(Ch(t.pc, 10, 0), 187);
  // One character over the limit drops the whole title rather than cutting it.
  DrawBox(t.pc, 1, 5, 11, 7, "ABCDEFGHI", 15, 1);
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(Ch(t.pc, c, 4), 205) << c;
  DrawBox(t.pc, 1, 9, 11, 11, "", 15, 1);
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(Ch(t.pc, c, 8), 205) << c;
}

TEST(DrawBox, LeavesTheBoxBackgroundForFollowingText) {
  TestPc t;
  // 0x47 is 71, and as a foreground that gives 71 mod 16 = 7 plus the blink bit; with the box's
  // background 1 the result is 0x97.
  t.pc.console.attr = 0x47;
  DrawBox(t.pc, 14, 4, 67, 7, "", 15, 1);
  // Background of the box, foreground as before; restoring a whole attribute
  // as a foreground sets the blink bit.
  EXPECT_EQ(t.pc.console.attr, 0x97);
  WriteAt(t.pc, 21, 5, 10, "X");
  // The new foreground 10 clears the blink, while background 1 stays from the box.
  EXPECT_EQ(At(t.pc, 20, 4), 0x1A);
}

TEST(DrawBox, ForegroundAboveFifteenBeforeTheBoxSetsBlink) {
  TestPc t;
  t.pc.console.attr = 0x70;
  DrawBox(t.pc, 2, 2, 10, 5, "", 15, 1);
  EXPECT_EQ(t.pc.console.attr, 0x10 | 0x80);
}

TEST(WriteAt, AttributeRulesOfForegroundAndBlink) {
  TestPc t;
  t.pc.console.attr = 0x70;
  WriteAt(t.pc, 3, 3, 1, "Ab");
  EXPECT_EQ(At(t.pc, 2, 2), 0x71);
  // The text is written in 0x71, then the saved 0x70 is put back as a foreground: 0 plus blink
  // over background 7.
  EXPECT_EQ(t.pc.console.attr, 0xF0);
  EXPECT_EQ(WhereX(t.pc), 1);
  EXPECT_EQ(WhereY(t.pc), 4);
  WriteAt(t.pc, 3, 5, 4, "C");
  EXPECT_EQ(At(t.pc, 2, 4), 0x74);  // its own foreground clears the blink again
}

TEST(WriteAt, OnTheLastRowScrollsAfterTheText) {
  TestPc t;
  t.pc.console.attr = 0x1F;
  WriteAt(t.pc, 1, 25, 14, "bottom");
  // The line break after the text scrolls the page, so what was written on row 25 ends up on row
  // 24, index 23 here.
  EXPECT_EQ(Ch(t.pc, 0, 23), 'b');
  EXPECT_EQ(At(t.pc, 0, 23), 0x1E);
  EXPECT_EQ(Ch(t.pc, 0, 24), ' ');
  EXPECT_EQ(At(t.pc, 0, 24), 0x1E);  // blank in the attribute current at the line break
}

TEST(ConsoleColours, SettersKeepTheOtherBits) {
  TestPc t;
  t.pc.console.attr = 0x9C;
  // 10 mod 8 = 2 replaces background 1; blink and foreground 12 stay.
  SetBackground(t.pc, 10);  // mod 8
  EXPECT_EQ(t.pc.console.attr, 0xAC);
  SetForeground(t.pc, 3);
  EXPECT_EQ(t.pc.console.attr, 0x23);
  SetForeground(t.pc, 20);  // (20 mod 16) + 128
  EXPECT_EQ(t.pc.console.attr, 0xA4);
  EXPECT_EQ(MakeAttr(15, 2), 0x2F);
  // Background 9 is reduced to 1 and does not spill into the blink bit.
  EXPECT_EQ(MakeAttr(15, 9), 0x1F);
}

TEST(Console, OutputWrapsMovesIgnoreOffScreenAndControlCodes) {
  TestPc t;
  GotoXY(t.pc, 79, 1);
  ConsoleWrite(t.pc, "xyz");
  EXPECT_EQ(Ch(t.pc, 78, 0), 'x');
  EXPECT_EQ(Ch(t.pc, 79, 0), 'y');
  EXPECT_EQ(Ch(t.pc, 0, 1), 'z');
  // Past the right edge, left of column 1 and below row 25: each move is dropped whole, so the
  // cursor stays just after the z.
  GotoXY(t.pc, 81, 1);
  GotoXY(t.pc, 0, 3);
  GotoXY(t.pc, 5, 26);
  EXPECT_EQ(WhereX(t.pc), 2);
  EXPECT_EQ(WhereY(t.pc), 2);
  ConsoleWrite(t.pc, "\a\b\bq");  // bell leaves no mark; backspace stops at column 1
  EXPECT_EQ(Ch(t.pc, 0, 1), 'q');
}

TEST(BevelFrame, RaisedCornersAndRings) {
  TestPc t;
  GraphOpen(t.pc);
  BevelFrame(t.pc, 10, 10, 410, 155, 2, 0);
  for (int x = 10; x <= 410; ++x) EXPECT_EQ(GetPixel(t.pc, x, 10), 15) << x;
  // The second ring lies one pixel outside the given rectangle, so thickness grows outwards.
  for (int x = 9; x <= 411; ++x) EXPECT_EQ(GetPixel(t.pc, x, 9), 15) << x;
  for (int y = 10; y <= 155; ++y) EXPECT_EQ(GetPixel(t.pc, 10, y), 15) << y;
  for (int y = 9; y <= 156; ++y) EXPECT_EQ(GetPixel(t.pc, 9, y), 15) << y;
  // The two mixed corners take the light colour of the top and left sides; only the bottom right
  // one is dark.
  EXPECT_EQ(GetPixel(t.pc, 410, 10), 15);
  EXPECT_EQ(GetPixel(t.pc, 10, 155), 15);
  EXPECT_EQ(GetPixel(t.pc, 410, 155), 8);
  EXPECT_EQ(GetPixel(t.pc, 411, 156), 8);
  EXPECT_EQ(GetPixel(t.pc, 200, 156), 8);
  EXPECT_EQ(GetPixel(t.pc, 411, 100), 8);
  EXPECT_EQ(GetPixel(t.pc, 200, 157), 0);
  EXPECT_EQ(t.pc.graphics.colour, 15);
}

TEST(BevelFrame, SunkenSwapsColoursAndZeroThicknessOnlySetsColour) {
  TestPc t;
  GraphOpen(t.pc);
  BevelFrame(t.pc, 30, 400, 610, 450, 2, 1);
  EXPECT_EQ(GetPixel(t.pc, 30, 420), 8);
  EXPECT_EQ(GetPixel(t.pc, 610, 420), 15);
  EXPECT_EQ(GetPixel(t.pc, 610, 400), 8);
  // No ring is drawn at thickness 0, yet the current colour is still set to the sunken frame's top
  // and left colour.
  BevelFrame(t.pc, 100, 100, 200, 200, 0, 1);
  EXPECT_EQ(GetPixel(t.pc, 100, 100), 0);
  EXPECT_EQ(t.pc.graphics.colour, 8);
}
