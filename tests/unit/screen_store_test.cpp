// Saving and restoring the whole text screen with the cursor.
#include <gtest/gtest.h>

#include "test_host.h"
#include "textui/screen_store.h"
#include "textui/text_output.h"

TEST(ScreenStore, RestorePutsBackEveryCellAndTheCursor) {
  TestPc t;
  ScreenStore store;
  PutText(t.pc, 0, 0, 0x1E, "before");
  GotoXY(t.pc, 7, 3);
  const auto before = t.pc.display.colourText;
  std::size_t free = MemAvail(t.pc);
  SaveScreen(t.pc, store, 1);
  EXPECT_LT(MemAvail(t.pc), free - 4000);
  FillCells(t.pc, 0, 0, 79, 24, 176, 0x0F);
  GotoXY(t.pc, 40, 20);
  t.pc.console.attr = 0x4E;
  RestoreScreen(t.pc, store, 1);
  EXPECT_EQ(t.pc.display.colourText, before);
  EXPECT_EQ(WhereX(t.pc), 7);
  EXPECT_EQ(WhereY(t.pc), 3);
  EXPECT_EQ(t.pc.console.attr, 0x4E);  // the attribute is the caller's business
}

TEST(ScreenStore, EmptyStoreAndUnknownIdChangeNothing) {
  TestPc t;
  ScreenStore store;
  FillCells(t.pc, 0, 0, 79, 24, 'x', 0x0F);
  const auto drawn = t.pc.display.colourText;
  RestoreScreen(t.pc, store, 1);
  SaveScreen(t.pc, store, 2);
  FillCells(t.pc, 0, 0, 79, 24, 'y', 0x0F);
  const auto redrawn = t.pc.display.colourText;
  RestoreScreen(t.pc, store, 1);
  EXPECT_EQ(t.pc.display.colourText, redrawn);
  RestoreScreen(t.pc, store, 2);
  EXPECT_EQ(t.pc.display.colourText, drawn);
}

TEST(ScreenStore, NoMemoryForTheEntryStopsWithError203) {
  TestPc t(1000);
  Pc& pc = t.pc;
  TestHost& host = t.host;
  ScreenStore store;
  try {
    SaveScreen(pc, store, 1);
    FAIL() << "no stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 203);
  }
  ASSERT_FALSE(host.consoleLines.empty());
  EXPECT_EQ(host.consoleLines.back().rfind("Runtime error 203 at ", 0), 0u);
}
