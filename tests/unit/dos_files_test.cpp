// The DOS view of host directories: names, aliases, search, paths, files.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "fixture_dir.h"
#include "platform/cp866.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/pc.h"

namespace {
struct Found {
  std::string name;
  std::uint8_t attr;
};

std::vector<Found> Search(Pc& pc, std::string_view mask, std::uint8_t attr) {
  std::vector<Found> out;
  DosSearch s;
  for (int err = DosFindFirst(pc, mask, attr, s); err == 0; err = DosFindNext(pc, s))
    out.push_back({s.entry.name, s.entry.attr});
  return out;
}

std::vector<std::string> Names(const std::vector<Found>& found) {
  std::vector<std::string> out;
  for (auto& f : found) out.push_back(f.name);
  return out;
}

std::string ReadWhole(Pc& pc, std::string_view path) {
  std::uint16_t h = 0;
  if (DosOpen(pc, path, 0, h) != 0) return "<no open>";
  std::uint8_t buf[64];
  std::size_t got = 0;
  DosRead(pc, h, buf, got);
  DosClose(pc, h);
  return std::string(reinterpret_cast<char*>(buf), got);
}
}  // namespace

TEST(DosNames, MaskFollowsDosWildcardRules) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.car", "NORM75.CAR", true}, {"*.CAR", "NORM.CA", false}, {"*.car", "CAR", false},
      {"*", "NORM", true},           {"*", "NORM.CAR", false},    {"*.*", "NORM", true},
      {"N?RM.*", "NORM.X", true},    {"N?RM", "NRM", false},      {"????", "AB", true},
      {"AB*XYZ.C*", "ABC.CAR", true}, {"*.*", "..", true},        {"*.CAR", "..", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchMask(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST(DosNames, ShortNamesAndAliases) {
  EXPECT_EQ(ShortName("norm.car"), "NORM.CAR");
  EXPECT_EQ(ShortName("проба.car"), std::string("ПРОБА.CAR"_cp));
  EXPECT_EQ(ShortName("long name.car"), std::nullopt);
  EXPECT_EQ(ShortName("a.b.c"), std::nullopt);
  EXPECT_EQ(ShortName("name."), std::nullopt);
  EXPECT_EQ(ShortName(".bashrc"), std::nullopt);
  EXPECT_EQ(ShortName("\xff\xfe.car"), std::nullopt);

  std::vector<HostEntry> entries = {{"recording of monday.car", HostKind::Regular, true},
                                    {"A.CAR", HostKind::Regular, true},
                                    {"a.car", HostKind::Regular, true},
                                    {".profile", HostKind::Regular, true},
                                    {"\xff\xfe", HostKind::Regular, true},
                                    {std::string(200, 'z') + ".data", HostKind::Regular, true},
                                    {"recording of friday.car", HostKind::Regular, true}};
  DirNames names;
  auto dos = AssignDosNames(names, entries);
  EXPECT_EQ(dos[0], "RECORD~2.CAR");  // host name order: friday before monday
  EXPECT_EQ(dos[6], "RECORD~1.CAR");
  EXPECT_EQ(dos[1], "A.CAR");
  EXPECT_EQ(dos[2], "A~1.CAR");
  EXPECT_EQ(dos[3], "PROFIL~1");
  EXPECT_EQ(dos[4], "_~1");
  EXPECT_EQ(dos[5], "ZZZZZZ~1.DAT");

  // A name given out stays with its file when others come and go.
  entries.erase(entries.begin() + 6);
  entries.push_back({"recording of april.car", HostKind::Regular, true});
  auto again = AssignDosNames(names, entries);
  EXPECT_EQ(again[0], "RECORD~2.CAR");
  EXPECT_EQ(again[6], "RECORD~1.CAR");  // the freed alias, taken by the newcomer
}

// A record file shown as a folder takes a name that fits the chooser's cell
// with its brackets (11 characters); a real directory or a plain file keeps
// its 8.3 name or the usual alias.
TEST(DosNames, FilesShownAsFoldersTakeNamesThatFitTheirCell) {
  std::vector<HostEntry> entries = {{"ABCDEFGH.HEA", HostKind::Directory, true, 0, true},
                                    {"ABCDEFGH.EDF", HostKind::Directory, true, 0, false},
                                    {"100.hea", HostKind::Directory, true, 0, true},
                                    {"ecg twelve lead.dcm", HostKind::Directory, true, 0, true},
                                    {"ecg twelve lead.dcm.bak", HostKind::Regular, true, 0, false},
                                    {"ABCDEFGH.E", HostKind::Directory, true, 0, true}};
  DirNames names;
  auto dos = AssignDosNames(names, entries);
  EXPECT_EQ(dos, (std::vector<std::string>{"ABCDE~1.HEA", "ABCDEFGH.EDF", "100.HEA", "ECGTW~1.DCM", "ECGTWE~1.BAK",
                                           "ABCDEFGH.E"}));
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].fileFolder) {
      EXPECT_LE(dos[i].size(), 11u) << dos[i];
    }
}

// A name's case variants, as a case-sensitive host may hold them: each
// letter (Latin or Cyrillic) in either case, in UTF-8; none past 11 letters.
TEST(DosNames, CaseVariantsOfANameAreEveryCaseOfItsLetters) {
  const auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(CaseVariants("A1.B")), (std::vector<std::string>{"A1.B", "A1.b", "a1.B", "a1.b"}));
  EXPECT_EQ(CaseVariants("_1.2"), std::vector<std::string>{"_1.2"});
  EXPECT_EQ(sorted(CaseVariants("ЁЯ"_cp)), sorted({"ЁЯ", "Ёя", "ёЯ", "ёя"}));
  EXPECT_EQ(CaseVariants("ABCDEFGH.IJK").size(), 2048u);
  EXPECT_TRUE(CaseVariants("ABCDEFGH.IJKL").empty());
  // Counted and recognised without being made, as the same set.
  using namespace std::string_view_literals;
  for (std::string_view name : {"A1.B"sv, "_1.2"sv, "ЁЯ"_cp, "SAMPLES"sv, "ABCDEFGH.IJK"sv, "ABCDEFGH.IJKL"sv}) {
    const auto variants = CaseVariants(name);
    EXPECT_EQ(CaseVariantCount(name), variants.size()) << name;
    for (const auto& v : variants) EXPECT_TRUE(IsCaseVariant(v, name)) << v;
  }
  for (const char* other : {"A1.C", "A1.BB", "A1B", "á1.B", "A1.B ", ""}) EXPECT_FALSE(IsCaseVariant(other, "A1.B")) << other;
  EXPECT_FALSE(IsCaseVariant("ёЖ", "ЁЯ"_cp));
}

TEST(DosNames, ManySimilarLongNamesStayUnique) {
  std::vector<HostEntry> entries;
  for (int i = 0; i < 3000; ++i) entries.push_back({"recording " + std::to_string(i) + ".car", HostKind::Regular, true});
  DirNames names;
  auto dos = AssignDosNames(names, entries);
  std::set<std::string> unique(dos.begin(), dos.end());
  EXPECT_EQ(unique.size(), entries.size());
  for (const auto& n : dos) EXPECT_LE(n.size(), 12u) << n;
}

// The listing's order is the DOS names' byte order, whatever order the host
// gives: names that differ only in their last byte, past the eighth, at the
// point, in a Cyrillic letter (code page 866 bytes above 0x7F), or by being
// a prefix of another, with aliases and a case variant merged in.
TEST(DosNames, ListingOrderIsTheNamesByteOrderInAnyHostOrder) {
  const std::vector<std::string> hostNames = {
      "abcdefgh.ijk", "ABCDEFGH.IJL", "ABCDEFGH.IJ", "ABCDEFGH", "ABCDEFG", "ABCDEFGI", "ABCDEFGH.I", "ABCDEFG.HIJ", "abcdefg.z", "ABCDEFG.HZ",
      "яблоко.txt",  "Ёлка",         "абв.txt",     "ы",        "Z.TXT",   "Z",        "Z.T",
      "a.car",       "A.CAR",        "long name of a record.txt", "long name of another.txt", ".hidden", "~1"};
  std::vector<HostEntry> entries;
  for (const auto& n : hostNames) entries.push_back({n, HostKind::Regular, true});
  std::vector<std::string> firstOrder;
  for (int turn = 0; turn < 3; ++turn) {
    SCOPED_TRACE(turn);
    if (turn == 1) std::reverse(entries.begin(), entries.end());
    if (turn == 2) std::rotate(entries.begin(), entries.begin() + 7, entries.end());
    DirNames names;
    std::vector<std::uint32_t> order;
    auto dos = AssignDosNames(names, entries, &order);
    ASSERT_EQ(order.size(), entries.size());
    std::vector<std::string> listed;
    for (std::uint32_t i : order) listed.push_back(dos[i]);
    std::vector<std::string> sorted = listed;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                          [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
    EXPECT_EQ(listed, sorted);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size());
    if (turn == 0) firstOrder = listed;
    EXPECT_EQ(listed, firstOrder) << "the same names in the same order";
  }
  EXPECT_EQ(firstOrder.front(), "A.CAR") << "the point sorts before letters";
  EXPECT_EQ(firstOrder.back(), std::string("ЁЛКА"_cp)) << "Ё lies above Я in code page 866";
}

TEST(DosFiles, ListingOrderAndAttributes) {
  FixtureDir f;
  f.File("sub/zeta.car");
  f.File("sub/Alpha.car");
  f.File("sub/locked.car", "x", 0444);
  f.File("sub/.hidden.car");
  f.Dir("sub/inner");
  f.Dir("sub/.git");
  f.File("top.car");
  f.Dir("adir");
  DosPc d(f, "", "sub");

  auto all = Search(d.pc, "*.*", 0x37);
  std::vector<std::string> expected = {".", "..", "ALPHA.CAR", "GIT~1", "HIDDEN~1.CAR", "INNER", "LOCKED.CAR", "ZETA.CAR"};
  ASSERT_EQ(Names(all), expected);
  EXPECT_EQ(all[0].attr, 0x10);
  EXPECT_EQ(all[2].attr, 0x20);
  EXPECT_EQ(all[3].attr, 0x12);
  EXPECT_EQ(all[4].attr, 0x22);
  EXPECT_EQ(all[5].attr, 0x10);
  EXPECT_EQ(all[6].attr, 0x21);

  // Hidden entries and directories come only when the search asks for them.
  EXPECT_EQ(Names(Search(d.pc, "*.car", 0)), (std::vector<std::string>{"ALPHA.CAR", "LOCKED.CAR", "ZETA.CAR"}));
  EXPECT_EQ(Names(Search(d.pc, "*.*", 0x10)),
            (std::vector<std::string>{".", "..", "ALPHA.CAR", "INNER", "LOCKED.CAR", "ZETA.CAR"}));

  // A root has no "." or "..".
  EXPECT_EQ(Names(Search(d.pc, "C:\\*.*", 0x10)), (std::vector<std::string>{"ADIR", "SUB", "TOP.CAR"}));
}

TEST(DosFiles, OtherHostTypesAreNotListedAndNothingHangs) {
  FixtureDir f;
  f.File("plain.car");
  ASSERT_EQ(mkfifo(f.Path("pipe.car").c_str(), 0644), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sp = f.Path("sock.car").string();
  ASSERT_LT(sp.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sp.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  symlink("missing-target", f.Path("dangling.car").c_str());
  DosPc d(f);

  EXPECT_EQ(Names(Search(d.pc, "*.*", 0x37)), std::vector<std::string>{"PLAIN.CAR"});
  std::uint16_t h = 0;
  EXPECT_EQ(DosOpen(d.pc, "PIPE.CAR", 0, h), 2);
  close(sock);
}

TEST(DosFiles, VanishedDirectoryListsEmpty) {
  FixtureDir f;
  f.File("gone/a.car");
  DosPc d(f, "", "gone");
  std::filesystem::remove_all(f.Path("gone"));
  DosSearch s;
  EXPECT_EQ(DosFindFirst(d.pc, "*.*", 0x37, s), 18);
  EXPECT_EQ(DosChDir(d.pc, ".."), 0);
  EXPECT_EQ(DosCurrentDir(d.pc, 2), "");
}

TEST(DosFiles, AliasesOpenTheRightFile) {
  FixtureDir f;
  f.File("data/Recording of Monday.car", "monday");
  f.File("data/Recording of Friday.car", "friday");
  f.File("data/\xff\xfe.car", "raw");
  f.File("Long Directory Name/inside.car", "deep");
  DosPc d(f);
  EXPECT_EQ(ReadWhole(d.pc, "C:\\DATA\\RECORD~1.CAR"), "friday");
  EXPECT_EQ(ReadWhole(d.pc, "c:\\data\\record~2.car"), "monday");
  EXPECT_EQ(ReadWhole(d.pc, "DATA\\_~1.CAR"), "raw");
  EXPECT_EQ(ReadWhole(d.pc, "\\LONGDI~1\\INSIDE.CAR"), "deep");
  // Listed again, the names are the same.
  EXPECT_EQ(Names(Search(d.pc, "DATA\\*.CAR", 0)), (std::vector<std::string>{"RECORD~1.CAR", "RECORD~2.CAR", "_~1.CAR"}));
  EXPECT_EQ(ReadWhole(d.pc, "C:\\DATA\\RECORD~1.CAR"), "friday");
}

// A big directory's aliases keep the host names of the listing they came
// from; listed again with a plain name added, then an aliased one, every
// alias still opens its own file. 600 long names fill several chunks of the
// listing's block of names.
TEST(DosFiles, AliasesKeepTheirFilesAcrossListings) {
  FixtureDir f;
  constexpr int kFiles = 600;
  for (int i = 0; i < kFiles; ++i)
    f.File("many/Patient record " + std::to_string(1000 + i) + " of the ward.car", std::to_string(i));
  DosPc d(f, "", "many");
  // The k-th in host name order: PATIEN~1.CAR ... PATIE~10.CAR ... PATI~100.CAR.
  auto alias = [](int k) {
    const std::string tail = "~" + std::to_string(k);
    return std::string("PATIEN").substr(0, 8 - tail.size()) + tail + ".CAR";
  };
  auto allOpen = [&] {
    for (int k = 1; k <= kFiles; ++k)
      if (ReadWhole(d.pc, alias(k)) != std::to_string(k - 1)) return alias(k);
    return std::string();
  };
  ASSERT_EQ(Search(d.pc, "*.CAR", 0).size(), std::size_t{kFiles});
  EXPECT_EQ(allOpen(), "");
  // A plain 8.3 name moves the others within the new listing's block.
  f.File("many/PLAIN.CAR", "plain");
  ASSERT_EQ(Search(d.pc, "*.CAR", 0).size(), std::size_t{kFiles + 1});
  EXPECT_EQ(allOpen(), "");
  f.File("many/Another long name.car", "newcomer");
  const auto names = Names(Search(d.pc, "*.CAR", 0));
  ASSERT_EQ(names.size(), std::size_t{kFiles + 2});
  EXPECT_EQ(names.front(), "ANOTHE~1.CAR");
  EXPECT_EQ(ReadWhole(d.pc, "ANOTHE~1.CAR"), "newcomer");
  EXPECT_EQ(allOpen(), "");
}

TEST(DosFiles, ChangeDirectoryAndCanonicalNames) {
  FixtureDir f;
  f.File("one/two/x.car");
  f.File("d/sub/y.car");
  DosPc d(f, "", "", {{'D', f.Path("d").string()}});
  std::string out;

  EXPECT_EQ(DosChDir(d.pc, "one"), 0);
  EXPECT_EQ(DosChDir(d.pc, "TWO"), 0);
  EXPECT_EQ(DosCurrentDir(d.pc, 2), "ONE\\TWO");
  EXPECT_EQ(DosTrueName(d.pc, "x.car", out), 0);
  EXPECT_EQ(out, "C:\\ONE\\TWO\\X.CAR");
  EXPECT_EQ(DosTrueName(d.pc, "..\\y.car", out), 0);
  EXPECT_EQ(out, "C:\\ONE\\Y.CAR");
  EXPECT_EQ(DosChDir(d.pc, ".."), 0);
  EXPECT_EQ(DosCurrentDir(d.pc, 2), "ONE");
  EXPECT_EQ(DosChDir(d.pc, "\\"), 0);
  EXPECT_EQ(DosChDir(d.pc, ".."), 3);  // nothing above a root
  EXPECT_EQ(DosChDir(d.pc, "missing"), 3);
  EXPECT_EQ(DosChDir(d.pc, "one\\two\\x.car"), 3);  // a file is no directory

  // A drive in the path changes that drive's directory, not the current drive.
  EXPECT_EQ(DosChDir(d.pc, "D:SUB"), 0);
  EXPECT_EQ(DosCurrentDrive(d.pc), 2);
  EXPECT_EQ(DosTrueName(d.pc, "D:Y.CAR", out), 0);
  EXPECT_EQ(out, "D:\\SUB\\Y.CAR");
  // The library's change of directory selects the drive; "D:" alone keeps its directory.
  EXPECT_EQ(ChangeDir(d.pc, "D:"), 0);
  EXPECT_EQ(DosCurrentDrive(d.pc), 3);
  EXPECT_EQ(DosCurrentDir(d.pc, 3), "SUB");
  EXPECT_EQ(ChangeDir(d.pc, "C:\\ONE"), 0);
  EXPECT_EQ(DosCurrentDrive(d.pc), 2);
  EXPECT_EQ(DosCurrentDir(d.pc, 2), "ONE");
  EXPECT_EQ(ChangeDir(d.pc, "Q:"), 15);

  EXPECT_EQ(DosTrueName(d.pc, "D:", out), 0);
  EXPECT_EQ(out, "D:\\SUB");
  EXPECT_EQ(DosTrueName(d.pc, "C:\\", out), 0);
  EXPECT_EQ(out, "C:\\");
  EXPECT_NE(DosTrueName(d.pc, "Q:X.CAR", out), 0);
  EXPECT_EQ(out, "");
  EXPECT_NE(DosTrueName(d.pc, "bad|name", out), 0);
}

TEST(DosFiles, OpenReadCloseErrors) {
  FixtureDir f;
  f.File("ok.car", "hello");
  f.File("ro.car", "locked", 0444);
  f.Dir("dir");
  DosPc d(f);
  std::uint16_t h = 0;
  EXPECT_EQ(DosOpen(d.pc, "missing.car", 2, h), 2);
  EXPECT_EQ(DosOpen(d.pc, "nodir\\ok.car", 2, h), 3);
  EXPECT_EQ(DosOpen(d.pc, "dir", 0, h), 5);
  // Read-only from the owner's write bit, whoever runs the tests.
  EXPECT_EQ(DosOpen(d.pc, "ro.car", 2, h), 5);
  EXPECT_EQ(ReadWhole(d.pc, "ro.car"), "locked");
  EXPECT_EQ(DosClose(d.pc, 99), 6);

  std::vector<std::uint16_t> handles;
  int err = 0;
  while ((err = DosOpen(d.pc, "ok.car", 2, h)) == 0) handles.push_back(h);
  EXPECT_EQ(err, 4);
  EXPECT_EQ(handles.size(), static_cast<std::size_t>(kDosOpenFiles));
  for (auto x : handles) EXPECT_EQ(DosClose(d.pc, x), 0);
  EXPECT_EQ(DosClose(d.pc, handles[0]), 6);
  EXPECT_EQ(ReadWhole(d.pc, "OK.CAR"), "hello");
}

TEST(DosFiles, DriveQueriesAnswerFromTheMounts) {
  FixtureDir f;
  f.Dir("a");
  DosPc d(f, "", "", {{'A', f.Path("a").string()}});
  std::uint8_t al = 0;
  std::uint16_t dx = 0;
  EXPECT_EQ(DosDriveMap(d.pc, 1, al), 0);
  EXPECT_EQ(al, 1);
  EXPECT_NE(DosDriveMap(d.pc, 2, al), 0);
  EXPECT_NE(al, 2);
  EXPECT_EQ(DosRemoteQuery(d.pc, 3, dx), 0);
  EXPECT_NE(DosRemoteQuery(d.pc, 4, dx), 0);
  EXPECT_EQ(DosCdromQuery(d.pc).count, 0);
  d.pc.dos.drives[5] = d.pc.dos.drives[2];
  d.pc.dos.drives[5].cdrom = true;
  EXPECT_EQ(DosCdromQuery(d.pc).count, 1);
  EXPECT_EQ(DosCdromQuery(d.pc).first, 5);
}

TEST(DosFiles, ProgramFileAndFirstDirectory) {
  FixtureDir f;
  f.File("prog/velmor-headless");
  f.Dir("work");
  FixtureDir outside;
  {
    DosPc d(f, "prog", "work");
    EXPECT_EQ(d.pc.dos.programFile, "C:\\PROG\\VELMOR.EXE");
    EXPECT_EQ(DosCurrentDrive(d.pc), 2);
    EXPECT_EQ(DosCurrentDir(d.pc, 2), "WORK");
  }
  {
    // The test's working directory lies on no mounted drive: the program's
    // own directory stands in for it.
    PosixPc t;
    DosSetup setup{{{'C', f.root.string()}}, (f.root / "prog").string(), ""};
    EXPECT_EQ(MountDrives(t.pc, setup), "");
    EXPECT_EQ(DosCurrentDir(t.pc, 2), "PROG");
  }
  {
    // Asked for by name, a home or first directory off every drive is refused.
    PosixPc t;
    DosSetup setup{{{'C', f.root.string()}}, (f.root / "prog").string(), outside.root.string()};
    EXPECT_EQ(MountDrives(t.pc, setup), kCwdUnreachable);
    setup = {{{'C', f.root.string()}}, outside.root.string(), (f.root / "work").string()};
    EXPECT_EQ(MountDrives(t.pc, setup), kHomeUnreachable);
  }
  {
    PosixPc t;
    DosSetup setup{{{'D', (f.root / "nothing").string()}}, "", ""};
    EXPECT_NE(MountDrives(t.pc, setup), "");
  }
}
