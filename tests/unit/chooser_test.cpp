// The drive and directory list and the file chooser window, over fixture
// drives on the host's real files.
#include <gtest/gtest.h>

#include <optional>

#include "chooser/drive_list.h"
#include "chooser/file_chooser.h"
#include "fixture_dir.h"
#include "platform/cp866.h"
#include "platform/dos_files.h"
#include "platform/pc.h"
#include "platform/text_console.h"
#include "shell/cardiogram_file.h"
#include "shell/workstation.h"

namespace {
constexpr std::uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kF1 = 59, kF10 = 68;

std::vector<std::string> Entries(const EntryList& list) {
  return {list.slots.begin() + 1, list.slots.begin() + 1 + list.EntryCount};
}

// A workstation on the fixture, set up as start-up sets it.
struct Station {
  DosPc d;
  Workstation ws{d.pc};
  Station(const FixtureDir& f, const std::string& home, const std::string& cwd, std::vector<DosMount> more = {})
      : d(f, home, cwd, std::move(more)) {
    FillChooserSettings(ws.chooser);
    NoteProgramDir(ws);
  }
  TestHost& host() { return d.host; }
  Pc& pc() { return d.pc; }
  // Runs the chooser on the queued keys. Nothing when the keys ran out first;
  // the screen then shows where the chooser stood.
  std::optional<std::string> Run() {
    try {
      return FileChooser(ws.pc, ws.chooser, ws.ProgramDir);
    } catch (const ProgramExit&) {
      return std::nullopt;
    }
  }
  std::string Row(int row, int col = 0, int width = 80) {
    std::string out;
    for (int x = col; x < col + width; ++x) out += static_cast<char>(PeekChar(pc(), row * 80 + x));
    return out;
  }
  std::uint8_t Attr(int col, int row) { return PeekAttr(pc(), row * 80 + col); }
  // The grid cell (0-based) the highlight bar is on, or -1.
  int BarCell() {
    for (int i = 0; i < 75; ++i)
      if (Attr(6 + 13 * (i % 5), 4 + i / 5) == 0x39) return i;
    return -1;
  }
};
}  // namespace

TEST(DriveList, DrivesThenDirectoriesThenFiles) {
  FixtureDir f;
  f.File("sub/b.car");
  f.File("sub/a.car");
  f.File("sub/note.txt");
  f.File("sub/.hid.car");
  f.File("sub/ro.car", "x", 0444);
  f.Dir("sub/zdir");
  f.Dir("sub/adir");
  f.Dir("a");
  Station s(f, "", "sub", {{'A', f.Path("a").string()}, {'E', f.Path("a").string()}});
  EntryList list;
  ScanEntries(s.pc(), list, "*.car", 0x37);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"[A:..]", "[C:..]", "[E:..]", "<..>", "<ADIR>", "<ZDIR>",
                                                     "A.CAR", "B.CAR", "HID~1.CAR", "RO.CAR"}));
  EXPECT_EQ(list.DriveCount, 3);
  EXPECT_EQ(list.DirCount, 3);

  // A file is listed only when it shares a bit with the search: with the
  // read-only bit alone only the read-only file comes.
  ScanEntries(s.pc(), list, "*.car", 0x11);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"[A:..]", "[C:..]", "[E:..]", "<..>", "<ADIR>", "<ZDIR>", "RO.CAR"}));
  // Without the directory bit no directories, whatever the mask.
  ScanEntries(s.pc(), list, "*.*", 0x27);
  EXPECT_EQ(list.DirCount, 0);
  EXPECT_EQ(Entries(list).back(), "RO.CAR");
}

TEST(DriveList, WhatKilledRunsLeaveIsNeverListed) {
  // An importer's hidden directory with a whole strip in it, a cardiogram
  // writer's temporary file and a report's: none is a record to choose.
  FixtureDir f;
  f.File("out/REC_001.CAR");
  f.File("out/.velmor-import-Ab12Cd/REC_002.CAR");
  f.File("out/.velmor-car-Xy34Zw");
  f.File("out/VELMR000.TMP");
  Station s(f, "", "out");
  EntryList list;
  ScanEntries(s.pc(), list, "*.car", 0x37);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"[C:..]", "<..>", "REC_001.CAR"}));
}

TEST(DriveList, RootPassesOverItsFirstMatch) {
  FixtureDir f;
  f.Dir("alpha");
  f.Dir("beta");
  f.File("c.car");
  Station s(f, "", "");
  EntryList list;
  ScanEntries(s.pc(), list, "*.car", 0x37);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"[C:..]", "<BETA>", "C.CAR"}));
}

TEST(DriveList, SurplusOver255IsDropped) {
  FixtureDir f;
  for (int i = 0; i < 300; ++i) f.File("many/f" + std::to_string(1000 + i) + ".car");
  Station s(f, "", "many");
  EntryList list;
  ScanEntries(s.pc(), list, "*.car", 0x37);
  EXPECT_EQ(list.EntryCount, 255);
  EXPECT_EQ(list.slots[255], "F1252.CAR");  // [C:..], <..>, then files from F1000
}

TEST(DriveList, ProgramDirAndFullPath) {
  FixtureDir f;
  f.File("bin/deep/velmor");
  {
    Station s(f, "", "");
    EXPECT_EQ(s.ws.ProgramDir, "C:");
  }
  Station s(f, "bin/deep", "");
  EXPECT_EQ(s.ws.ProgramDir, "C:\\BIN\\DEEP");
  EXPECT_EQ(FullPath(s.pc(), "x.car"), "C:\\X.CAR");
  EXPECT_EQ(FullPath(s.pc(), "Q:\\X.CAR"), "");
}

TEST(FileChooser, WindowCellsAndColours) {
  FixtureDir f;
  f.File("data/norm75.car");
  f.Dir("data/abcdefgh.ijk");
  f.Dir("data/zz");
  Station s(f, "", "data");
  EXPECT_FALSE(s.Run());

  EXPECT_EQ(cp866::ToUtf8(s.Row(3, 4, 70)), "╔" + [] { std::string r; for (int i = 0; i < 68; ++i) r += "═"; return r; }() + "╗");
  EXPECT_EQ(cp866::ToUtf8(s.Row(19, 4, 2)), "╚═");
  EXPECT_EQ(cp866::ToUtf8(s.Row(19, 72, 2)), "═╝");
  EXPECT_EQ(cp866::ToUtf8(s.Row(10, 4, 2)), "║ ");
  EXPECT_EQ(cp866::ToUtf8(s.Row(10, 72, 2)), " ║");
  EXPECT_EQ(s.Attr(4, 3), 0x1F);
  EXPECT_EQ(s.Attr(40, 12), 0x1F);
  EXPECT_EQ(s.Attr(3, 3), 0x07);  // outside the window nothing changed
  // Five columns of 13 cells from column 6; a 12-character directory name
  // hides its ">" under the next entry, outside the bar.
  EXPECT_EQ(s.Row(4, 6, 66), "[C:..]       <..>         <ABCDEFGH.IJK<ZZ>         NORM75.CAR    ");
  for (int x = 6; x < 19; ++x) EXPECT_EQ(s.Attr(x, 4), 0x39) << x;
  EXPECT_EQ(s.Attr(19, 4), 0x1F);
  EXPECT_EQ(s.BarCell(), 0);
}

TEST(FileChooser, KeysAndTheirPlainTwins) {
  FixtureDir f;
  for (int i = 0; i < 12; ++i) f.File("d/f" + std::to_string(10 + i) + ".car");
  Station s(f, "", "d");  // 14 entries: [C:..], <..>, 12 files: three rows
  struct Case {
    std::vector<std::uint8_t> ext;  // scan codes of extended keys
    std::string plain;             // the same moves as plain keys
    int cell;
  } cases[] = {
      {{kRight}, "M", 1},
      {{kRight, kRight, kRight, kRight, kRight}, "MMMMM", 5},  // wraps to the next row
      {{kDown, kDown, kDown}, "PPP", 10},                       // no row 4
      {{kDown, kDown, kRight, kRight, kRight, kRight}, "PPMMMM", 13},  // stops at the last entry
      {{kDown, kLeft}, "PK", 4},                                // back to the end of the row above
      {{kLeft, kUp}, "KH", 0},                                  // nothing before the first cell
      {{kDown, kDown, kUp}, "PPH", 5},
  };
  for (const auto& c : cases) {
    for (auto k : c.ext) s.host().Extended(k);
    EXPECT_FALSE(s.Run());
    EXPECT_EQ(s.BarCell(), c.cell) << c.plain;
    s.host().Type(c.plain);
    EXPECT_FALSE(s.Run());
    EXPECT_EQ(s.BarCell(), c.cell) << c.plain;
  }
}

TEST(FileChooser, EnterWalksDrivesAndDirectoriesAndChoosesFiles) {
  FixtureDir f;
  f.File("home/velmor");
  f.File("data/inner/deep.car", "x");
  f.File("data/top.car");
  f.File("e/on-e.car");
  Station s(f, "home", "home", {{'E', f.Path("e").string()}});
  const std::string home = s.ws.ProgramDir;
  ASSERT_EQ(home, "C:\\HOME");

  // [C:..] [E:..] <..>: Enter on [E:..] shows drive E's root.
  s.host().Extended(kRight);
  s.host().Press(13);
  s.host().Extended(kRight);
  s.host().Extended(kRight);
  s.host().Press(13);  // [C:..] [E:..] ON-E.CAR
  EXPECT_EQ(s.Run(), "E:\\ON-E.CAR");
  EXPECT_EQ(DosCurrentDrive(s.pc()), 2);  // back home
  EXPECT_EQ(DosCurrentDir(s.pc(), 2), "HOME");

  // F1-F9 and ";" to "C" act like Enter.
  ASSERT_EQ(ChangeDir(s.pc(), "C:\\DATA"), 0);
  s.host().Type("MMM");        // [C:..] [E:..] <..> <INNER> TOP.CAR
  s.host().Extended(kF1 + 4);  // into INNER: [C:..] [E:..] <..> DEEP.CAR
  s.host().Type("MMM;");
  EXPECT_EQ(s.Run(), "C:\\DATA\\INNER\\DEEP.CAR");
}

TEST(FileChooser, EscAndF10ReturnEmptyAndGoHome) {
  FixtureDir f;
  f.File("home/velmor");
  f.File("data/top.car");
  for (std::string leave : {"esc", "f10", "D"}) {
    Station s(f, "home", "data");
    if (leave == "esc") s.host().Press(27);
    if (leave == "f10") s.host().Extended(kF10);
    if (leave == "D") s.host().Type("D");
    EXPECT_EQ(s.Run(), "") << leave;
    EXPECT_EQ(DosCurrentDir(s.pc(), 2), "HOME") << leave;
  }
}

TEST(FileChooser, ReturnFlagOffLeavesTheFilesDirectory) {
  FixtureDir f;
  f.File("home/velmor");
  f.File("data/top.car");
  Station s(f, "home", "data");
  s.ws.chooser.ReturnHome = 0;
  s.host().Extended(kRight);
  s.host().Extended(kRight);
  s.host().Press(13);
  EXPECT_EQ(s.Run(), "C:\\DATA\\TOP.CAR");
  EXPECT_EQ(DosCurrentDir(s.pc(), 2), "DATA");
}

TEST(FileChooser, OneHundredFiftyEntriesPage) {
  FixtureDir f;
  for (int i = 0; i < 148; ++i) f.File("many/f" + std::to_string(1000 + i) + ".car");
  Station s(f, "", "many");  // [C:..], <..> and 148 files
  // Each step runs the chooser afresh on all the keys so far.
  std::vector<std::uint8_t> keys;
  auto run = [&](std::vector<std::uint8_t> more) {
    keys.insert(keys.end(), more.begin(), more.end());
    for (auto k : keys) k == 13 ? s.host().Press(13) : s.host().Extended(k);
    EXPECT_FALSE(s.Run());
  };
  run(std::vector<std::uint8_t>(14, kDown));
  EXPECT_EQ(s.BarCell(), 70);
  run({kDown});  // the second page
  EXPECT_EQ(s.BarCell(), 0);
  EXPECT_EQ(s.Row(4, 6, 13), "F1073.CAR    ");  // entry 76
  run(std::vector<std::uint8_t>(15, kDown));  // from its bottom row: an empty third page
  EXPECT_EQ(s.BarCell(), 0);
  for (int row = 4; row <= 18; ++row) EXPECT_EQ(s.Row(row, 5, 67), std::string(67, ' ')) << row;
  run({13, kDown, kRight, kUp});  // nothing to take or reach there; Up: page two
  EXPECT_EQ(s.BarCell(), 0);
  EXPECT_EQ(s.Row(4, 6, 13), "F1073.CAR    ");
  run({kLeft});  // the first cell of page two: page one again
  EXPECT_EQ(s.Row(4, 6, 13), "[C:..]       ");
  EXPECT_EQ(s.BarCell(), 0);
}
