// Large directories: finding the way home and opening a file look only at
// the names they need; a listing is read once and searched in place.
#include <gtest/gtest.h>

#include "platform/dos_files.h"
#include "test_host.h"

namespace {
// C: is the host root; /big holds the home directory beside many files.
struct BigPc : TestPc {
  explicit BigPc(const std::vector<std::string>& beside, const std::string& home = "/big/home",
                 bool listsCheaply = false) {
    files.cheapListing = listsCheaply;
    files.AddDir("/big");
    for (const auto& name : beside) files.AddFile("/big/" + name, "x");
    files.AddDir(home);
    files.AddFile(home + "/velmor.exe", "");
    files.AddFile(home + "/norm.car", "ecg");
    files.executable = home + "/velmor.exe";
    files.listings.clear();
    EXPECT_EQ(MountDrives(pc, {{}, "", home}), "");
  }
};

std::vector<std::string> Many(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("f" + std::to_string(i) + ".txt");
  return out;
}
}  // namespace

TEST(BigDirectories, StartUpAndOpenByPathListNoDirectoryOnTheWay) {
  BigPc t(Many(300));
  EXPECT_EQ(t.pc.dos.programFile, "C:\\BIG\\HOME\\VELMOR.EXE");
  EXPECT_EQ(DosCurrentDir(t.pc, 2), "BIG\\HOME");
  std::uint16_t h = 0;
  ASSERT_EQ(DosOpen(t.pc, "C:\\BIG\\HOME\\NORM.CAR", 0, h), 0);
  DosClose(t.pc, h);
  EXPECT_EQ(DosOpen(t.pc, "C:\\BIG\\HOME\\NONE.CAR", 0, h), 2);
  EXPECT_TRUE(t.files.listings.empty()) << t.files.listings.begin()->first;
}

TEST(BigDirectories, CaseVariantsBesideAPathStepAreSettledByTheListing) {
  // "HOME" sorts before "home" and takes the plain name; home gets an alias.
  BigPc t({"HOME"});
  EXPECT_EQ(t.pc.dos.programFile, "C:\\BIG\\HOME~1\\VELMOR.EXE");
  EXPECT_EQ(t.files.listings["/big"], 1);
  std::uint16_t h = 0;
  ASSERT_EQ(DosOpen(t.pc, "C:\\BIG\\HOME~1\\NORM.CAR", 0, h), 0);
  DosClose(t.pc, h);
  EXPECT_EQ(DosOpen(t.pc, "C:\\BIG\\HOME\\NORM.CAR", 0, h), 3);  // HOME is a file

  // The name a path step was given stays when a variant turns up later.
  BigPc u({});
  u.files.AddFile("/big/HOME", "x");
  DosSearch s;
  std::vector<std::string> names;
  for (int err = DosFindFirst(u.pc, "C:\\BIG\\*.*", 0x37, s); err == 0; err = DosFindNext(u.pc, s))
    names.push_back(s.entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "HOME", "HOME~1"}));
  EXPECT_EQ(DosCurrentDir(u.pc, 2), "BIG\\HOME");
  ASSERT_EQ(DosOpen(u.pc, "C:\\BIG\\HOME\\NORM.CAR", 0, h), 0);
  DosClose(u.pc, h);
}

// Where the host lists cheaply (the page's files in memory), a name's many
// case variants are settled by one listing, with the same names as ever.
TEST(BigDirectories, AHostThatListsCheaplyGivesTheSameNamesByOneListing) {
  for (bool cheap : {false, true}) {
    SCOPED_TRACE(cheap ? "lists cheaply" : "looks at each variant");
    BigPc plain({"house", "Home.txt"}, "/big/home", cheap);
    EXPECT_EQ(plain.pc.dos.programFile, "C:\\BIG\\HOME\\VELMOR.EXE");
    EXPECT_EQ(plain.files.listings["/big"], cheap ? 1 : 0);
    BigPc contested({"HOME"}, "/big/home", cheap);
    EXPECT_EQ(contested.pc.dos.programFile, "C:\\BIG\\HOME~1\\VELMOR.EXE");
    std::uint16_t h = 0;
    for (const char* path : {"C:\\BIG\\HOME~1\\NORM.CAR", "C:\\BIG\\HOME~1\\norm.car"}) {
      ASSERT_EQ(DosOpen(contested.pc, path, 0, h), 0) << path;
      DosClose(contested.pc, h);
    }
    EXPECT_EQ(DosOpen(contested.pc, "C:\\BIG\\HOME~1\\NONE.CAR", 0, h), 2);
  }
}

TEST(BigDirectories, ASearchReadsTheDirectoryOnceAndTheReadOnlyBitWhenAsked) {
  BigPc t(Many(3000));
  t.files.AddFile("/big/home/locked.car", "x", false);
  for (std::uint8_t attr : {0x10, 0x37}) {
    DosSearch s;
    int found = 0;
    std::uint8_t lockedAttr = 0;
    for (int err = DosFindFirst(t.pc, "C:\\BIG\\*.*", attr, s); err == 0; err = DosFindNext(t.pc, s)) ++found;
    EXPECT_EQ(found, 3003);  // ".", "..", the files and HOME
    for (int err = DosFindFirst(t.pc, "*.CAR", attr, s); err == 0; err = DosFindNext(t.pc, s))
      if (s.entry.name == "LOCKED.CAR") lockedAttr = s.entry.attr;
    EXPECT_EQ(lockedAttr, attr & 0x01 ? 0x21 : 0x20);
  }
  EXPECT_EQ(t.files.listings["/big"], 2);
}
