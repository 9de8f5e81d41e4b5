// Writing files through DOS: create, write, close, rename, remove and the
// one-step replace, over in-memory files and over the host's real ones.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "fixture_dir.h"
#include "platform/cp866.h"
#include "platform/dos_files.h"
#include "test_host.h"

namespace {
std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Drive C: is /w; the current directory is its root.
struct WritePc : TestPc {
  WritePc() {
    files.AddDir("/w");
    files.AddDir("/w/SUB");
    DosSetup setup{{{'C', "/w"}}, "/w", "/w"};
    EXPECT_EQ(MountDrives(pc, setup), "");
  }
  int Put(std::string_view path, std::string_view text) {
    std::uint16_t h = 0;
    if (int err = DosCreate(pc, path, h)) return err;
    std::size_t put = 0;
    if (int err = DosWrite(pc, h, Bytes(text), put)) return err;
    if (put != text.size()) return -1;
    return DosClose(pc, h);
  }
};

TEST(DosWrite, CreatedFilesKeepTheirWholeNameAndAreFoundAgainWithoutCase) {
  WritePc t;
  EXPECT_EQ(t.Put("123.inf", "one"), 0);
  EXPECT_EQ(*t.files.Bytes("/w/123.inf"), "one");
  // The same name in capitals is the same file, emptied and written anew.
  EXPECT_EQ(t.Put("C:\\123.INF", "two"), 0);
  EXPECT_EQ(t.files.Names("/w"), (std::vector<std::string>{"123.inf", "SUB"}));
  EXPECT_EQ(*t.files.Bytes("/w/123.inf"), "two");
  // A long name stays long on the host, Cyrillic in UTF-8.
  EXPECT_EQ(t.Put("SUB\\Иванов-2024-0001.inf"_cp, "x"), 0);
  EXPECT_NE(t.files.Bytes("/w/SUB/Иванов-2024-0001.inf"), nullptr);
  EXPECT_EQ(t.Put("SUB\\иванов-2024-0001.INF"_cp, "y"), 0);
  EXPECT_EQ(*t.files.Bytes("/w/SUB/Иванов-2024-0001.inf"), "y");
  // A name longer than 8.3 is not its cut form: two files.
  EXPECT_EQ(t.Put("12345678.inf", "short"), 0);
  EXPECT_EQ(t.Put("123456789.inf", "long"), 0);
  EXPECT_EQ(*t.files.Bytes("/w/12345678.inf"), "short");
  EXPECT_EQ(*t.files.Bytes("/w/123456789.inf"), "long");
  // And each is read back under the name it was given, in any case.
  for (const auto& [name, bytes] : {std::pair{"12345678.inf", "short"}, {"123456789.INF", "long"}}) {
    std::uint16_t h = 0;
    ASSERT_EQ(DosOpen(t.pc, name, 0, h), 0) << name;
    std::string got(8, '\0');
    std::size_t n = 0;
    EXPECT_EQ(DosRead(t.pc, h, {reinterpret_cast<std::uint8_t*>(got.data()), got.size()}, n), 0);
    EXPECT_EQ(got.substr(0, n), bytes) << name;
    DosClose(t.pc, h);
  }
}

TEST(DosWrite, RefusalsCarryDosErrorNumbers) {
  WritePc t;
  t.files.AddFile("/w/RO.INF", "keep", false);
  std::uint16_t h = 0;
  struct Case {
    std::string_view path;
    int error;
  } cases[] = {
      {"RO.INF", 5},        // read-only
      {"SUB", 5},           // a directory
      {".inf", 3},          // no name before the extension
      {"a?b.inf", 3},       // a character no name may hold
      {"NONE\\A.INF", 3},   // no such directory
      {"12/345.inf", 3},    // the same, through a separator
      {"Q:\\A.INF", 3},     // no such drive
  };
  for (auto& c : cases) EXPECT_EQ(DosCreate(t.pc, c.path, h), c.error) << c.path;
  EXPECT_EQ(*t.files.Bytes("/w/RO.INF"), "keep");
  EXPECT_EQ(t.Put("NEW.TMP", "x"), 0);
  EXPECT_EQ(DosCreateNew(t.pc, "new.tmp", h), 80);
  EXPECT_EQ(DosRename(t.pc, "NEW.TMP", "RO.INF"), 5);
  EXPECT_EQ(DosReplace(t.pc, "NEW.TMP", "RO.INF"), 5);
  EXPECT_EQ(DosDelete(t.pc, "RO.INF"), 5);
  EXPECT_EQ(DosDelete(t.pc, "GONE.INF"), 2);
  std::size_t put = 0;
  EXPECT_EQ(DosWrite(t.pc, 99, Bytes("x"), put), 6);
}

TEST(DosWrite, FullDiskShowsAsAShortCountAndAFailingCloseAsAnError) {
  WritePc t;
  t.files.diskFree = 2;
  std::uint16_t h = 0;
  ASSERT_EQ(DosCreate(t.pc, "A.INF", h), 0);
  std::size_t put = 0;
  EXPECT_EQ(DosWrite(t.pc, h, Bytes("abc"), put), 0);
  EXPECT_EQ(put, 2u);
  t.files.closeError = 29;
  EXPECT_EQ(DosClose(t.pc, h), 29);
  EXPECT_EQ(DosClose(t.pc, h), 6);  // the handle is gone all the same
}

TEST(DosWrite, RenameReplaceAndDelete) {
  WritePc t;
  ASSERT_EQ(t.Put("OLD.INF", "old"), 0);
  ASSERT_EQ(t.Put("NEW.TMP", "new"), 0);
  EXPECT_EQ(DosRename(t.pc, "NEW.TMP", "OLD.INF"), 5);  // DOS never renames over a file
  EXPECT_EQ(DosReplace(t.pc, "NEW.TMP", "old.inf"), 0);
  EXPECT_EQ(t.files.Names("/w"), (std::vector<std::string>{"OLD.INF", "SUB"}));
  EXPECT_EQ(*t.files.Bytes("/w/OLD.INF"), "new");
  EXPECT_EQ(DosRename(t.pc, "OLD.INF", "Длинное имя.inf"_cp), 3);  // a blank is no name character
  EXPECT_EQ(DosRename(t.pc, "OLD.INF", "Длинное.inf"_cp), 0);
  EXPECT_NE(t.files.Bytes("/w/Длинное.inf"), nullptr);
  EXPECT_EQ(DosRename(t.pc, "ДЛИННОЕ.INF"_cp, "SUB\\X.INF"), 17);
  EXPECT_EQ(DosDelete(t.pc, "длинное.inf"_cp), 0);
  EXPECT_EQ(t.files.Names("/w"), (std::vector<std::string>{"SUB"}));
}

TEST(DosWrite, OnTheHostsFilesReadOnlyHoldsEvenForTheSuperuser) {
  FixtureDir f;
  f.File("RO.INF", "keep", 0444);
  DosPc d(f);
  std::uint16_t h = 0;
  EXPECT_EQ(DosCreate(d.pc, "RO.INF", h), 5);
  ASSERT_EQ(DosCreate(d.pc, "report.inf", h), 0);
  std::size_t put = 0;
  ASSERT_EQ(DosWrite(d.pc, h, Bytes("whole\r\n"), put), 0);
  EXPECT_EQ(DosClose(d.pc, h), 0);
  ASSERT_EQ(DosCreateNew(d.pc, "T.TMP", h), 0);
  ASSERT_EQ(DosWrite(d.pc, h, Bytes("newer"), put), 0);
  ASSERT_EQ(DosClose(d.pc, h), 0);
  EXPECT_EQ(DosReplace(d.pc, "T.TMP", "REPORT.INF"), 0);
  std::ifstream in(f.Path("report.inf"));
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(all.str(), "newer");
  EXPECT_FALSE(std::filesystem::exists(f.Path("T.TMP")));
  EXPECT_EQ(DosReplace(d.pc, "REPORT.INF", "RO.INF"), 5);
}
}  // namespace

// A directory's stamp may not change when DOS changes it (stamps in whole
// seconds, as in a browser's file system, or in coarse ticks): what DOS wrote
// itself must still be found, as a report written through a temporary file
// needs.
TEST(DosWrite, ChangesAreSeenWhereTheDirectoryStampStaysTheSame) {
  WritePc t;
  t.files.coarseStamps = true;
  DosSearch s;
  EXPECT_EQ(DosFindFirst(t.pc, "*.*", 0, s), 18);  // listed while empty
  std::uint16_t h = 0;
  ASSERT_EQ(DosCreateNew(t.pc, "VELMR000.TMP", h), 0);
  ASSERT_EQ(DosClose(t.pc, h), 0);
  EXPECT_EQ(DosReplace(t.pc, "VELMR000.TMP", "12_345.inf"), 0);
  EXPECT_EQ(DosCreateNew(t.pc, "12_345.INF", h), 80);
  EXPECT_EQ(DosRename(t.pc, "12_345.inf", "OLD.INF"), 0);
  EXPECT_EQ(DosDelete(t.pc, "OLD.INF"), 0);
  EXPECT_EQ(DosFindFirst(t.pc, "*.*", 0, s), 18);
  EXPECT_EQ(t.files.Names("/w"), (std::vector<std::string>{"SUB"}));
}
