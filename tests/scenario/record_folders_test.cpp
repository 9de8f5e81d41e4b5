// Records shown as folders of strips: the layout of a record's tree, every
// beat of record 100 within the cursors' reach, bad records, and whole
// analyses of a strip opened straight from a record, held against the strip
// velmor-import writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "formats/record_registry.h"
#include "host/common/posix_files.h"
#include "host/records/record_folders.h"
#include "host/records/record_tree.h"
#include "strips/scale_cache.h"
#include "strips/strips.h"
#include "platform/cp866.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/pc.h"
#include "platform/runtime_error.h"
#include "scenario/headless_run.h"
#include "scenario/import_run.h"
#include "scenario/snapshot_png.h"
#include "scenario/strip_reference.h"
#include "shell/cardiogram_file.h"
#include "shell/workstation.h"
#include "test_host.h"

namespace fs = std::filesystem;

namespace {
const fs::path kRecord100 = VELMOR_RECORD_100;

EcgRecord Lengths(std::vector<double> seconds, double rate = 360) {
  EcgRecord r;
  for (std::size_t i = 0; i < seconds.size(); ++i)
    r.signals.push_back({"ECG", rate, static_cast<long long>(seconds[i] * rate), "mV"});
  return r;
}

struct Child {
  std::string name;
  bool dir;
  TreeNode node;
};
std::vector<Child> Children(const RecordTree& tree, const TreeNode& node) {
  std::vector<Child> out;
  EachTreeChild(tree, node, [&](std::string name, bool dir, const TreeNode& n) { out.push_back({name, dir, n}); });
  return out;
}

// Walks a signal's folders, checking each listing, and gives the strips in
// the order the folders list them; with sampled, only the first and last
// folder of each level are entered (a day holds a million strips).
void Walk(const RecordTree& tree, const TreeNode& node, std::vector<long long>& strips, bool sampled = false) {
  auto kids = Children(tree, node);
  ASSERT_FALSE(kids.empty());
  ASSERT_LE(kids.size(), 110u) << "more than the chooser shows in two pages";
  std::set<std::string> names;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    const Child& c = kids[i];
    auto dos = ShortName(c.name);
    ASSERT_TRUE(dos.has_value()) << c.name << " is no 8.3 name";
    EXPECT_EQ(*dos, c.name) << "names are given as DOS shows them";
    EXPECT_TRUE(names.insert(c.name).second) << c.name << " twice";
    EXPECT_EQ(c.dir, !c.name.ends_with(".CAR")) << c.name;
    // The tree finds each entry again by its name.
    if (!c.dir) {
      strips.push_back(c.node.unit);
    } else if (!sampled || i == 0 || i + 1 == kids.size()) {
      Walk(tree, c.node, strips, sampled);
    }
  }
}
}  // namespace

TEST(RecordTree, EveryStripIsReachableThroughFoldersThatFitTheChooser) {
  struct Case {
    double seconds;
    int topLevel;
    const char* first;  // the signal folder's first entry
    bool sampled;
  } cases[] = {
      {5, 0, "00M00S00.CAR", false},      // 75 strips or fewer: right in the folder
      {100, 1, "00M00S", false},          // 10 s folders
      {1805.56, 2, "00H00M", false},      // record 100's length: minute folders
      {24 * 3600, 3, "00H", true},        // a day: hour folders
      {40 * 24 * 3600, 4, "00D", true},   // 40 days: day folders
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    RecordTree tree = PlanRecordTree(Lengths({c.seconds}));
    ASSERT_EQ(tree.signals.size(), 1u);
    const SignalFolder& s = tree.signals[0];
    EXPECT_EQ(s.hostName, "") << "a record of one signal shows its strips at once";
    EXPECT_EQ(s.topLevel, c.topLevel);
    // 0.1 s apart, the last within the record.
    EXPECT_EQ(s.strips, (LastQuarter(Lengths({c.seconds}).signals[0]) - (kStripSamples - 1) * kQuarters) / kFolderStep + 1);
    auto root = FindTreeNode(tree, {});
    ASSERT_TRUE(root);
    EXPECT_EQ(Children(tree, *root).front().name, c.first);
    std::vector<long long> strips;
    Walk(tree, *root, strips, c.sampled);
    ASSERT_FALSE(strips.empty());
    EXPECT_EQ(strips.front(), 0);
    EXPECT_EQ(strips.back(), s.strips - 1);
    for (std::size_t i = 1; i < strips.size(); ++i)
      if (!c.sampled) {
        ASSERT_EQ(strips[i], strips[i - 1] + 1) << "in start order, none left out";
      }
  }

  // A strip's name says where it starts: 01:02:03.50 into the record.
  RecordTree day = PlanRecordTree(Lengths({24 * 3600}));
  auto strip = FindTreeNode(day, {"01H", "01H02M", "02M00S", "02M03S50.CAR"});
  ASSERT_TRUE(strip);
  EXPECT_TRUE(IsStrip(*strip));
  EXPECT_NEAR(StripSeconds(strip->unit), 3723.50, 0.01);
  EXPECT_FALSE(FindTreeNode(day, {"01H", "02H02M"})) << "a minute of another hour";
  EXPECT_FALSE(FindTreeNode(day, {"24H"})) << "past the record's end";
}

TEST(RecordTree, SignalsGetFoldersAndUnusableOnesAreLeftOut) {
  EcgRecord r = Lengths({60, 60, 60, 60, 60, 1});
  r.signals[1].label = "ECG";       // the same label twice
  r.signals[2].label = "Resp/Flow";  // a slash cannot be in a host name
  r.signals[3].unit = "degC";        // not a voltage
  r.signals[4].rate = 0;             // no rate
  r.signals.push_back({"II", 1e9, 1000, "mV"});  // a rate no resampler takes
  r.signals.push_back({"V\xff\x83\xd0\x9f", 360, 360 * 60, "mV"});  // bytes that are no UTF-8, then a Cyrillic letter
  RecordTree tree = PlanRecordTree(r);
  std::vector<std::string> names;
  for (const auto& s : tree.signals) names.push_back(s.hostName);
  EXPECT_EQ(names, (std::vector<std::string>{"ECG", "ECG_2", "Resp_Flow", "V_\xd0\x9f"}));
  EXPECT_TRUE(PlanRecordTree(Lengths({1})).signals.empty()) << "shorter than one strip";
}

TEST(RecordTree, LeadsAreNamedAsLeadsAndTheSignalOptionTakesTheNames) {
  // Each format's spelling of a lead, and labels that are no standard lead.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Lead I", "I"},           {"ECG II", "II"},   {"EKG-III", "III"}, {"Lead aVR", "AVR"},
      {"MDC_ECG_LEAD_AVL", "AVL"}, {"aVF", "AVF"},   {"v1", "V1"},       {"Lead V6", "V6"},
      {"Lead II", "II_9"},       // a second II
      {"Lead II (MEDIAN BEAT)", "II.MED"},
      {"-aVR", "-aVR"},          {"MLII", "MLII"},   {"Lead V7", "Lead V7"},
  };
  EcgRecord r;
  for (const auto& [label, name] : cases) r.signals.push_back({label, 360, 3600, "mV"});
  RecordTree tree = PlanRecordTree(r);
  ASSERT_EQ(tree.signals.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(tree.signals[i].hostName, cases[i].second) << cases[i].first;
    // --signal takes the folder's name, in either case, as it takes the label.
    EXPECT_EQ(ChooseSignal(r, tree.signals[i].hostName), static_cast<int>(i)) << cases[i].first;
    EXPECT_EQ(ChooseSignal(r, cases[i].first), static_cast<int>(i)) << cases[i].first;
  }
  EXPECT_EQ(ChooseSignal(r, "avr"), 3);
  EXPECT_EQ(ChooseSignal(r, "MDC_ECG_LEAD_V6"), 7);
  EXPECT_EQ(ChooseSignal(r, "ii.med"), 9);
  EXPECT_EQ(ChooseSignal(r, ""), 1) << "lead II by default";
}

// Over record 100's annotated beats: a strip in the folders in which the
// beat and the next one (when at most 1.5 s away) both lie where the
// cursors reach, samples 5 to 279.
TEST(RecordTree, EveryBeatOfRecord100IsWithinReachWithTheNextOne) {
  EcgRecord r;
  std::string error;
  ASSERT_TRUE(OpenRecord(kRecord100.string(), r, error)) << error;
  RecordTree tree = PlanRecordTree(r);
  ASSERT_EQ(tree.signals.size(), 2u);
  const long long strips = tree.signals[0].strips;
  auto beats = importing::MitBeats(kRecord100.string() + ".atr");
  static const std::set<int> kBeatCodes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 25, 30, 31, 34, 35, 38};
  std::vector<double> at;  // each beat in the strips' samples
  for (auto [sample, type] : beats)
    if (kBeatCodes.count(type)) at.push_back(static_cast<double>(sample) * kStripRate / 360.0);
  ASSERT_GT(at.size(), 2200u);
  long long reached = 0, halfReached = 0, counted = 0;
  // Strip k starts k * step quarters in; its sample i nearest a beat lies
  // within the cursors' reach, samples 5 to 279.
  auto within = [&](double a, double b, long long step, long long count) {
    for (long long k = std::max(0LL, static_cast<long long>((b - 279) * kQuarters) / step - 1);
         k < count && static_cast<double>(k * step) / kQuarters <= a; ++k) {
      const double start = static_cast<double>(k * step) / kQuarters;
      if (std::llround(a - start) >= 4 && std::llround(b - start) <= 278) return true;
    }
    return false;
  };
  const long long halfStep = kStripSamples / 2 * kQuarters;
  const long long halfCount = (LastQuarter(r.signals[0]) - (kStripSamples - 1) * kQuarters) / halfStep + 1;
  const double last = static_cast<double>(OutputSamples(r.signals[0]));
  for (std::size_t i = 0; i < at.size(); ++i) {
    // The last beat has no next; one more than 1.49 s before its next is
    // asked to be reachable alone.
    double next = i + 1 < at.size() && at[i + 1] - at[i] <= 1.49 * kStripRate ? at[i + 1] : at[i];
    if (at[i] < 4 || next > last - 18) continue;  // the record's very edges
    ++counted;
    reached += within(at[i], next, kFolderStep, strips);
    halfReached += within(at[i], next, halfStep, halfCount);
  }
  EXPECT_EQ(reached, counted) << "every beat with its next";
  EXPECT_GT(counted, 2200);
  // Strips half a strip apart would leave beats out: the reason for the step.
  EXPECT_LT(halfReached, counted);
}

namespace {
struct Fixture {
  fs::path root = scenario::TempDir("records");
  ~Fixture() {
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, ec);
    fs::remove_all(root, ec);
  }
  void Write(const std::string& rel, const std::string& bytes) const {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel, std::ios::binary) << bytes;
  }
};

std::vector<std::pair<std::string, HostKind>> Listed(HostFileSystem& files, const fs::path& dir) {
  std::vector<std::pair<std::string, HostKind>> out;
  files.EachEntry(dir.string(), [&](HostEntry&& e) { out.emplace_back(e.name, e.kind); });
  std::sort(out.begin(), out.end());
  return out;
}

// Every file below a directory with its bytes and modification time.
std::map<std::string, std::pair<std::string, long long>> Snapshot(const fs::path& dir) {
  std::map<std::string, std::pair<std::string, long long>> out;
  for (const auto& e : fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied)) {
    struct stat st {};
    lstat(e.path().c_str(), &st);
    std::error_code ec;
    std::string bytes = e.is_regular_file(ec) ? scenario::ReadFile(e.path()) : "";
    out[e.path().lexically_relative(dir).string()] = {bytes, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }
  return out;
}
// A strip's bytes as the folders give them; empty when it cannot be opened.
std::string ReadStrip(HostFileSystem& files, const std::string& path) {
  int h = -1;
  if (files.Open(path, false, h) != 0) return {};
  std::vector<std::uint8_t> buf(2000);
  std::size_t got = 0;
  files.Read(h, buf, got);
  files.Close(h);
  return std::string(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(got));
}

// The scale a cardiogram file holds: its last sample record, a length byte
// and the text.
std::string ScaleOf(const std::string& car) {
  if (car.size() != 1405) return "?";
  return car.substr(1402, static_cast<unsigned char>(car[1401]));
}
}  // namespace

TEST(RecordFolders, BadRecordsListAsEmptyFoldersOrNotAtAllAndNothingIsWritten) {
  Fixture f;
  const std::string twoSeconds = importing::Format16(std::vector<int>(1000, 0));
  f.Write("good.hea", "good 1 500 1000\ngood.dat 16 1000(0)/mV 16 0 0 0 0 II\n");
  f.Write("good.dat", twoSeconds);
  f.Write("refused.hea", "this is no header\n");
  f.Write("short.hea", "short 1 500 2000\nshort.dat 16 1000 16 0 0 0 0 II\n");
  f.Write("short.dat", twoSeconds);
  f.Write("nodat.hea", "nodat 1 500 1000\nnodat.dat 16 1000 16 0 0 0 0 II\n");
  f.Write("temp.hea", "temp 1 500 1000\ntemp.dat 16 1000(0)/degC 16 0 0 0 0 T\n");
  f.Write("temp.dat", twoSeconds);
  f.Write("norate.hea", "norate 1 0.001 1000\nnorate.dat 16 1000 16 0 0 0 0 II\n");
  f.Write("norate.dat", twoSeconds);
  f.Write("fake.edf", std::string(300, 'x'));
  f.Write("real.hea/inside.CAR", "a directory that only looks like a record");
  ASSERT_EQ(mkfifo((f.root / "fifo.hea").c_str(), 0644), 0);
  ASSERT_EQ(symlink("loop.hea", (f.root / "loop.hea").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (f.root / "zero.dat").c_str()), 0);
  f.Write("zero.hea", "zero 1 500 1000\nzero.dat 16 1000 16 0 0 0 0 II\n");
  for (int i = 0; i < 3000; ++i) f.Write("many/r" + std::to_string(i) + ".hea", "r 1 500\n");
  const auto before = Snapshot(f.root);

  PosixFiles posix;
  RecordFolders files(posix, "test");
  auto top = Listed(files, f.root);
  std::map<std::string, HostKind> kinds(top.begin(), top.end());
  for (const char* rec : {"good.hea", "refused.hea", "short.hea", "nodat.hea", "temp.hea", "norate.hea", "fake.edf",
                          "zero.hea", "real.hea"})
    EXPECT_EQ(kinds[rec], HostKind::Directory) << rec;
  EXPECT_EQ(kinds["good.dat"], HostKind::Regular);
  EXPECT_EQ(kinds["fifo.hea"], HostKind::Other) << "a FIFO is no record";
  EXPECT_FALSE(kinds.count("loop.hea")) << "a link loop is not listed";

  EXPECT_EQ(Listed(files, f.root / "good.hea").size(), 3u) << "2 s of one signal: strips right in the folder";
  for (const char* broken : {"refused.hea", "short.hea", "nodat.hea", "temp.hea", "norate.hea", "fake.edf", "zero.hea"}) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Listed(files, f.root / broken).empty()) << broken;
    auto st = files.Stat((f.root / broken).string());
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(st);
    EXPECT_EQ(st->kind, HostKind::Directory) << broken;
    // A record that cannot be read says why, in one line, the first time it
    // is listed (one read whole with no lead in it has nothing to say).
    if (std::string_view(broken) != "temp.hea") {
      EXPECT_TRUE(err.starts_with("test: ") && err.find('\n') == err.size() - 1) << broken << ": " << err;
    }
  }
  EXPECT_EQ(Listed(files, f.root / "real.hea").size(), 1u) << "a real directory is listed as it is";
  EXPECT_EQ(Listed(files, f.root / "many").size(), 3000u);
  EXPECT_TRUE(Listed(files, f.root / "many" / "r7.hea").empty());

  // Nothing can be made, changed or removed inside a record or in its place.
  const std::string strip = (f.root / "good.hea" / "00M00S00.CAR").string();
  int h = -1;
  EXPECT_EQ(files.Create((f.root / "good.hea" / "NEW.INF").string(), false, h), 5);
  EXPECT_EQ(files.Create((f.root / "good.hea").string(), false, h), 5);
  EXPECT_EQ(files.Remove(strip), 5);
  EXPECT_EQ(files.Remove((f.root / "good.hea").string()), 5);
  EXPECT_EQ(files.Rename(strip, (f.root / "x.CAR").string()), 5);
  EXPECT_EQ(files.Rename((f.root / "good.dat").string(), (f.root / "good.hea").string()), 5);
  ASSERT_EQ(files.Open(strip, true, h), 0) << "the trial open for writing passes";
  std::size_t put = 1;
  std::uint8_t byte = 0;
  EXPECT_EQ(files.Write(h, {&byte, 1}, put), 5);
  EXPECT_EQ(put, 0u);
  EXPECT_EQ(files.Close(h), 0);
  EXPECT_EQ(files.Open((f.root / "good.hea" / "99M00S00.CAR").string(), false, h), 2);
  EXPECT_EQ(Snapshot(f.root), before);
}

// Other programs' files that carry a record's extension stay plain files,
// listed and opened as they are; a record is told by its first bytes.
TEST(RecordFolders, FilesNamedLikeRecordsAreRecordsOnlyByTheirFirstBytes) {
  Fixture f;
  const std::string aecgRoot = "<AnnotatedECG xmlns=\"urn:hl7-org:v3\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
  std::string scpOld(22, '\0');
  scpOld[2] = 22;  // its record length, the file's
  struct Case {
    const char* name;
    std::string bytes;
    bool record;
  } cases[] = {
      {"config.xml", "<?xml version=\"1.0\"?>\n<config><AnnotatedECG/></config>\n", false},
      {"comment.xml", "<!-- an AnnotatedECG once -->\n<notes/>\n", false},
      {"otherns.xml", "<AnnotatedECG xmlns=\"urn:example\"></AnnotatedECG>", false},
      {"nons.xml", "<AnnotatedECG></AnnotatedECG>", false},
      {"doctype.xml", "<!DOCTYPE AnnotatedECG>\n" + aecgRoot + "</AnnotatedECG>", false},
      {"text.xml", "AnnotatedECG urn:hl7-org:v3", false},
      {"late.xml", "<!--" + std::string(9000, '-') + "-->" + aecgRoot + "</AnnotatedECG>", false},
      {"empty.xml", "", false},
      {"bare.xml", aecgRoot + "</AnnotatedECG>", true},
      {"UPPER.XML", aecgRoot + "</AnnotatedECG>", true},  // an extension in either case
      // A head cut off in the middle of the document still shows its root.
      {"long.xml", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- exported -->\n<?xml-stylesheet href=\"a.xsl\"?>\n"
                   "<v3:AnnotatedECG xmlns:v3=\"urn:hl7-org:v3\">" + std::string(20000, ' ') + "<v3:id/></v3:AnnotatedECG>",
       true},
      {"font.bdf", "STARTFONT 2.1\nFONT -misc-fixed\n", false},
      {"biosemi.bdf", std::string("\xff" "BIOSEMI") + std::string(248, ' '), true},
      {"notes.gdf", "GDF? no, a note\n", false},
      {"gdf2.gdf", "GDF 2.20" + std::string(248, '\0'), true},
      {"dataset.dcm", std::string(200, '\0'), false},
      {"notes.scp", "scp user@host:file /tmp/\n", false},
      {"marked.scp", std::string(16, '\0') + "SCPECG", true},
      {"old.scp", scpOld, true},
      {"fake.edf", std::string(300, 'x'), true},  // an .edf is always meant as one
  };
  for (const Case& c : cases) f.Write(c.name, c.bytes);
  // DICOM objects by DCMTK's own writer: an ECG is a record, an image not.
  for (auto [name, sop] : {std::pair{"ecg.dcm", "1.2.840.10008.5.1.4.1.1.9.1.1"}, std::pair{"ct.dcm", "1.2.840.10008.5.1.4.1.1.2"}}) {
    f.Write(std::string(name) + ".dump", std::string("(0008,0016) UI [") + sop + "]\n(0008,0018) UI [1.2.826.0.1.3680043.2.1]\n");
    const std::string cmd = "dump2dcm -q " + scenario::Quote((f.root / (std::string(name) + ".dump")).string()) + " " +
                            scenario::Quote((f.root / name).string());
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }

  PosixFiles posix;
  RecordFolders files(posix, "test");
  auto top = Listed(files, f.root);
  std::map<std::string, HostKind> kinds(top.begin(), top.end());
  auto check = [&](const std::string& name, const std::string& bytes, bool record) {
    SCOPED_TRACE(name);
    const std::string path = (f.root / name).string();
    const HostKind kind = record ? HostKind::Directory : HostKind::Regular;
    EXPECT_EQ(kinds[name], kind);
    auto st = files.Stat(path);
    ASSERT_TRUE(st);
    EXPECT_EQ(st->kind, kind) << "Stat says what the listing said";
    if (record) return;
    EXPECT_EQ(ReadStrip(files, path), bytes.substr(0, 2000)) << "opened as the plain file it is";
    EXPECT_EQ(files.RealPath(path), posix.RealPath(path));
  };
  for (const Case& c : cases) check(c.name, c.bytes, c.record);
  // The same in UTF-16 with its byte order mark, as iconv writes it.
  for (auto [name, from, record] : {std::tuple{"utf16.xml", "bare.xml", true}, std::tuple{"utf16note.xml", "comment.xml", false}}) {
    const std::string cmd = "iconv -f UTF-8 -t UTF-16 " + scenario::Quote((f.root / from).string()) + " >" +
                            scenario::Quote((f.root / name).string());
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  top = Listed(files, f.root);
  kinds = std::map<std::string, HostKind>(top.begin(), top.end());
  check("utf16.xml", scenario::ReadFile(f.root / "utf16.xml"), true);
  check("utf16note.xml", scenario::ReadFile(f.root / "utf16note.xml"), false);
  check("ecg.dcm", "", true);
  check("ct.dcm", scenario::ReadFile(f.root / "ct.dcm"), false);
}

TEST(RecordFolders, AStripWhoseBytesCannotBeReadReadsEmptyAndSaysWhy) {
  Fixture f;
  f.Write("r.hea", "r 1 500 1000\nr.dat 16 1000 16 0 0 0 0 II\n");
  f.Write("r.dat", importing::Format16(std::vector<int>(1000, 0)));
  PosixFiles posix;
  RecordFolders files(posix, "test");
  int h = -1;
  ASSERT_EQ(files.Open((f.root / "r.hea" / "00M00S10.CAR").string(), false, h), 0);
  // The signal file loses its samples after the record was opened.
  fs::resize_file(f.root / "r.dat", 10);
  std::vector<std::uint8_t> buf(1405);
  std::size_t got = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(files.Read(h, buf, got), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(got, 0u) << "the loader stops as on a short file";
  EXPECT_EQ(err.rfind("test: " + (f.root / "r.hea").string() + ": ", 0), 0u) << err;
  files.Close(h);

  // The loader, given such a strip, stops as on a short cardiogram.
  TestHost host;
  Pc pc({host, &files});
  DosSetup setup;
  setup.drives.push_back({'C', f.root.string()});
  setup.home = setup.cwd = f.root.string();
  ASSERT_EQ(MountDrives(pc, setup), "");
  Workstation ws(pc);
  int code = -1;
  testing::internal::CaptureStderr();
  try {
    LoadCardiogram(ws, "R.HEA\\00M00S20.CAR");
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 100);
  ASSERT_FALSE(host.consoleLines.empty());
  EXPECT_TRUE(host.consoleLines.back().starts_with("Runtime error 100 at ")) << host.consoleLines.back();
  EXPECT_NE(err.find((f.root / "r.hea").string()), std::string::npos) << err;
}

namespace {
std::string Spaces(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "{Space}";
  return s;
}
// The form as stored, then a whole measurement with snapshots of the three
// analysis screens, the report written.
const std::string kAnalysis = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}" + Spaces(5) + "N" + Spaces(31) +
                              "K" + Spaces(36) + "N" + Spaces(14) + "K" + Spaces(36) + "N" + Spaces(62) + "K" +
                              Spaces(40) + "N" + Spaces(144) + "K{snap intervals}{Space}" +
                              "{Space}N" + Spaces(11) + "K{Space}N" + Spaces(33) + "K{Space}N" + Spaces(39) +
                              "K{Space}N" + Spaces(45) + "K{Space}N" + Spaces(78) +
                              "K{snap amplitudes}{Space}{snap results}{Enter}{Esc}{Esc}";

scenario::Run Analyse(const fs::path& drive, const fs::path& cwd, const fs::path& home, const std::string& choose) {
  return scenario::RunHeadless({"--drive", "C=" + drive.string(), "--home", home.string(), "--cwd", cwd.string(),
                                "--clock", "1998-03-05 09:58:00", "--cpu", "80486DX", "--mhz", "33", "--keys",
                                "{Down}{Enter}" + choose + "{snap chosen}{Enter}" + kAnalysis},
                               "record");
}
}  // namespace

// Into <100.HEA>, its MLII folder, a minute and a ten-second folder, and a
// strip 60 s into the record: the analysis screens are those of the same
// strip written by velmor-import, and the record's files are untouched.
TEST(RecordFoldersScenario, AStripOpenedFromRecord100AnalysesAsTheImportedOne) {
  Fixture f;
  fs::create_directories(f.root / "rec");
  fs::create_directories(f.root / "home1");
  fs::create_directories(f.root / "home2");
  fs::create_directories(f.root / "imported");
  for (const char* ext : {".hea", ".dat", ".atr"}) fs::copy_file(kRecord100.string() + ext, f.root / "rec" / ("100" + std::string(ext)));
  // The record lies on a read-only medium, as far as its modes say.
  for (const char* name : {"100.hea", "100.dat", "100.atr"}) fs::permissions(f.root / "rec" / name, fs::perms::owner_read | fs::perms::group_read);
  fs::permissions(f.root / "rec", fs::perms::owner_read | fs::perms::owner_exec);
  const auto before = Snapshot(f.root / "rec");

  // [C:..] <..> <100.HEA>, then <MLII>, <00H01M>, <01M00S> and 01M00S00.CAR.
  auto fromRecord = Analyse(f.root, f.root / "rec", f.root / "home1",
                            "{Right}{Right}{Enter}{Right}{Right}{Enter}{Right}{Right}{Right}{Enter}"
                            "{Right}{Right}{Enter}{Right}{Right}");
  ASSERT_EQ(fromRecord.exitCode, 0) << fromRecord.err;
  EXPECT_NE(fromRecord.Row("chosen", 5).find("01M00S00.CAR"), std::string::npos) << fromRecord.Row("chosen", 5);
  EXPECT_EQ(Snapshot(f.root / "rec"), before) << "the record's files and listing are unchanged";

  PosixFiles posix;
  RecordFolders files(posix, "test");
  const std::string scale =
      ScaleOf(ReadStrip(files, (f.root / "rec/100.hea/MLII/00H01M/01M00S/01M00S00.CAR").string()));
  importing::Scratch s;
  auto imported = importing::RunImport(s, {kRecord100.string(), "--signal", "MLII", "--start",
                                           std::to_string(StripSeconds(600)),
                                           "--scale", scale, "--out", (f.root / "imported").string()});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  auto fromFile = Analyse(f.root, f.root / "imported", f.root / "home2", "{Right}{Right}");
  ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;

  for (const char* screen : {"intervals", "amplitudes", "results"}) {
    auto a = scenario::ReadPng(fromRecord.snaps / (std::string(screen) + ".png"));
    auto b = scenario::ReadPng(fromFile.snaps / (std::string(screen) + ".png"));
    ASSERT_GT(a.width, 0) << screen;
    EXPECT_TRUE(a.index == b.index) << screen;
  }
  EXPECT_EQ(scenario::ReadFile(f.root / "home1" / "100.inf"), scenario::ReadFile(f.root / "home2" / "100.inf"));
  EXPECT_FALSE(scenario::ReadFile(f.root / "home1" / "100.inf").empty());
}

// Strips a record's folders give are, byte for byte, what velmor-import
// writes for the same signal and start, in each level of the tree.
TEST(RecordFoldersScenario, StripsEqualTheImportersFileForTheSameStart) {
  importing::Scratch s;
  PosixFiles posix;
  RecordFolders files(posix, "test");
  const std::string record = kRecord100.string() + ".hea";
  struct Case {
    std::vector<std::string> path;
    const char* signal;
  } cases[] = {
      {{"MLII", "00H00M", "00M00S", "00M00S00.CAR"}, "MLII"},
      {{"V5", "00H29M", "29M50S", "29M59S99.CAR"}, "V5"},
      {{"MLII", "00H12M", "12M30S", "12M34S56.CAR"}, "MLII"},
  };
  for (const Case& c : cases) {
    std::string path = record;
    for (const auto& p : c.path) path += "/" + p;
    SCOPED_TRACE(path);
    // The strip's start is found from its listing: the names carry it.
    std::string dir = path.substr(0, path.rfind('/'));
    long long strip = -1;
    RecordTree tree;
    EcgRecord r;
    std::string error;
    ASSERT_TRUE(OpenRecord(record, r, error));
    tree = PlanRecordTree(r);
    auto node = FindTreeNode(tree, c.path);
    if (!node) {
      // Not every hundredth starts a strip: take the listing's nearest.
      std::vector<std::string> names;
      files.EachEntry(dir, [&](HostEntry&& e) { names.push_back(e.name); });
      ASSERT_FALSE(names.empty());
      path = dir + "/" + names.back();
      auto parts = c.path;
      parts.back() = names.back();
      node = FindTreeNode(tree, parts);
    }
    ASSERT_TRUE(node);
    strip = node->unit;
    const std::string bytes = ReadStrip(files, path);
    ASSERT_EQ(bytes.size(), 1405u);
    auto out = s / ("out" + std::to_string(strip));
    fs::create_directories(out);
    auto run = importing::RunImport(s, {kRecord100.string(), "--signal", c.signal, "--start",
                                        std::to_string(StripSeconds(strip)),
                                        "--scale", ScaleOf(bytes), "--out", out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.Names().size(), 1u);
    EXPECT_EQ(bytes, scenario::ReadFile(out / run.Names()[0]));
  }
}

namespace {
// The scale velmor-import chooses for a record without --scale, from what
// it says of it.
std::string ImportersScale(const importing::Scratch& s, const fs::path& record) {
  auto run = importing::RunImport(s, {record.string(), "--list"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const auto at = run.out.find("\tscale ");
  return at == std::string::npos ? "?" : run.out.substr(at + 7, run.out.find(' ', at + 7) - at - 7);
}

// Sets an environment variable for a test's span.
struct Environment {
  std::string name;
  std::optional<std::string> old;
  Environment(std::string n, const std::string& value) : name(std::move(n)) {
    if (const char* v = std::getenv(name.c_str())) old = v;
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~Environment() {
    if (old)
      setenv(name.c_str(), old->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};
}  // namespace

// One scale for the whole record: a record whose beats grow from 1 mV in
// lead II to 2.5 mV in its second half, with one of 6 mV, beside a lead V1
// of 0.5 mV, shows every strip of both leads at the scale velmor-import
// chooses for it (where each strip alone would take 60, 40 or 15), the
// tallest beat held at the panel's edge; each strip is the importer's for
// its start, without --scale.
TEST(RecordFoldersScenario, EveryStripOfARecordTakesTheImportersScale) {
  Fixture f;
  std::vector<int> ii(15000, 0), v1(15000, 0);  // 30 s at 500 per second, 1000 a millivolt
  for (int beat = 250; beat < 15000; beat += 400)
    for (int i = -10; i <= 10; ++i) {
      ii[beat + i] = (beat < 7500 ? 1000 : beat == 12250 ? 6000 : 2500) * (10 - std::abs(i)) / 10;
      v1[beat + i] = 500 * (10 - std::abs(i)) / 10;
    }
  std::vector<int> frames;
  for (int i = 0; i < 15000; ++i) frames.insert(frames.end(), {ii[i], v1[i]});
  f.Write("grow.hea", "grow 2 500 15000\ngrow.dat 16 1000/mV 16 0 0 0 0 II\ngrow.dat 16 1000/mV 16 0 0 0 0 V1\n");
  f.Write("grow.dat", importing::Format16(frames));
  importing::Scratch s;
  const std::string scale = ImportersScale(s, f.root / "grow.hea");
  EXPECT_EQ(scale, "40") << "the tallest beat's peak is within the 0.1 % let go";

  PosixFiles posix;
  RecordFolders files(posix, "test");
  std::set<std::string> scales;
  long long strips = 0, held = 0;
  for (const char* lead : {"II", "V1"})
    for (const auto& [tens, kind] : Listed(files, f.root / "grow.hea" / lead))
      for (const auto& [name, strip] : Listed(files, f.root / "grow.hea" / lead / tens)) {
        const std::string bytes = ReadStrip(files, (f.root / "grow.hea" / lead / tens / name).string());
        scales.insert(ScaleOf(bytes));
        ++strips;
        held += bytes.find(std::string("\x02" "25\0", 4)) != std::string::npos;  // a sample on row 25
      }
  EXPECT_EQ(scales, std::set<std::string>{scale});
  EXPECT_GT(strips, 500);
  EXPECT_GT(held, 0) << "strips of the tallest beat are clipped at the record's scale";

  EcgRecord r;
  std::string error;
  ASSERT_TRUE(OpenRecord((f.root / "grow.hea").string(), r, error)) << error;
  const RecordTree tree = PlanRecordTree(r);
  for (const auto& [lead, strip] : {std::pair{"II", 0LL}, std::pair{"II", 258LL}, std::pair{"V1", 45LL}}) {
    SCOPED_TRACE(std::string(lead) + " strip " + std::to_string(strip));
    std::vector<std::string> parts;
    std::string path = (f.root / "grow.hea" / lead).string();
    for (const auto& [name, kind] : Listed(files, path))
      for (const auto& [strip1, k1] : Listed(files, path + "/" + name)) {
        auto node = FindTreeNode(tree, {lead, name, strip1});
        if (node && node->unit == strip) parts = {name, strip1};
      }
    ASSERT_EQ(parts.size(), 2u);
    const std::string bytes = ReadStrip(files, path + "/" + parts[0] + "/" + parts[1]);
    auto out = s / ("out" + std::string(lead) + std::to_string(strip));
    fs::create_directories(out);
    auto run = importing::RunImport(s, {(f.root / "grow.hea").string(), "--signal", lead, "--start",
                                        std::to_string(StripSeconds(strip)), "--out",
                                        out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("scale " + scale + " px/mV chosen"), std::string::npos) << run.err;
    ASSERT_EQ(run.Names().size(), 1u);
    EXPECT_EQ(bytes, scenario::ReadFile(out / run.Names()[0]));
  }
}

namespace {
// Every strip below a folder of a record, in start order: the paths the
// folders list, each folder entered in turn.
void StripsBelow(HostFileSystem& files, const std::string& dir, std::vector<std::string>& out) {
  for (const auto& [name, kind] : Listed(files, dir)) {
    if (kind == HostKind::Directory)
      StripsBelow(files, dir + "/" + name, out);
    else
      out.push_back(dir + "/" + name);
  }
}
}  // namespace

// Every strip of a record's folder, of both its signals, is byte for byte
// the strip velmor-import writes without --scale from the time its name
// says, as --all --step 0.1 writes them: record 100 as it is, and its first
// five minutes read at 2.5 times its gain, where strips alone would choose
// scales of their own.
TEST(RecordFoldersScenario, EveryStripOfTheFoldersIsTheImportersFromItsNamedStart) {
  Fixture f;
  fs::create_symlink(kRecord100.string() + ".dat", f.root / "100.dat");
  std::vector<int> mlii, v5;
  reference::Record100(kRecord100, 108000, mlii, v5);
  auto sum = [](const std::vector<int>& v) {
    return std::to_string(static_cast<std::int16_t>(std::accumulate(v.begin(), v.end(), 0u) & 0xFFFF));
  };
  f.Write("loud.hea", "100 2 360 108000\n100.dat 212 80 11 1024 995 " + sum(mlii) + " 0 MLII\n100.dat 212 80 11 1024 1011 " +
                          sum(v5) + " 0 V5\n");
  importing::Scratch s;
  struct MemoryScratch {
    fs::path root;
    MemoryScratch() {
      char name[] = "/dev/shm/velmor-strips-XXXXXX";
      if (fs::is_directory("/dev/shm") && mkdtemp(name)) root = name;
    }
    ~MemoryScratch() {
      std::error_code ec;
      if (!root.empty()) fs::remove_all(root, ec);
    }
  } fastScratch;
  PosixFiles posix;
  RecordFolders files(posix, "test");
  for (const fs::path& record : {fs::path(kRecord100.string() + ".hea"), f.root / "loud.hea"}) {
    const std::string scale = ImportersScale(s, record);
    for (const char* signal : {"MLII", "V5"}) {
      SCOPED_TRACE(record.filename().string() + " " + signal);
      std::vector<std::string> strips;
      StripsBelow(files, (record / signal).string(), strips);
      ASSERT_GT(strips.size(), 2000u);
      // Some 18,000 files a signal: in memory where the machine has a
      // place for that, where they cost no disk.
      const fs::path out = (fastScratch.root.empty() ? s.root : fastScratch.root) / (record.stem().string() + signal);
      fs::create_directories(out);
      auto run = importing::RunImport(s, {record.string(), "--signal", signal, "--all", "--step", "0.1", "--out",
                                          out.string()});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_NE(run.err.find("scale " + scale + " px/mV chosen"), std::string::npos) << run.err;
      const auto names = run.Names();
      ASSERT_EQ(names.size(), strips.size());
      long long differ = 0;
      for (std::size_t k = 0; k < strips.size(); ++k) {
        const std::string bytes = ReadStrip(files, strips[k]);
        if (ScaleOf(bytes) != scale) ADD_FAILURE() << strips[k] << " at " << ScaleOf(bytes);
        if (bytes != scenario::ReadFile(out / names[k]) && differ++ < 3) ADD_FAILURE() << strips[k] << " differs";
      }
      EXPECT_EQ(differ, 0);
    }
  }
}

// Successive strips of a folder start a tenth of a second apart, 17.25
// samples: four neighbours sample a beat at four instants a quarter of a
// sample apart, each where the source resampled here puts it.
TEST(RecordFoldersScenario, NeighbouringStripsSampleEachBeatAnew) {
  PosixFiles posix;
  RecordFolders files(posix, "test");
  std::vector<int> mlii, v5;
  reference::Record100(kRecord100, 650000, mlii, v5);
  std::vector<double> x(mlii.size());
  std::transform(mlii.begin(), mlii.end(), x.begin(), [](int v) { return (v - 1024) / 200.0; });
  std::set<int> peaks;
  for (const char* name : {"10M00S00.CAR", "10M00S10.CAR", "10M00S20.CAR", "10M00S30.CAR"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadStrip(files, kRecord100.string() + ".hea/MLII/00H10M/10M00S/" + name);
    const importing::Car car = importing::ParseCar(bytes);
    const double seconds = 600 + (name[6] - '0') * 0.1;
    reference::ExpectStripFollows(car, x, 360, seconds * kStripRate, 60, name);
    // The first R of the strip, as high as this strip's instants see it.
    peaks.insert(*std::min_element(car.samples.begin(), car.samples.begin() + 120));
  }
  EXPECT_GE(peaks.size(), 3u) << "the same R seen at different heights";
}

// The record's scale is weighed once and kept in the user's cache, under
// the identity of its files and with no path or patient data; a changed
// record is weighed again, and a cache that cannot be written costs only
// the weighing.
TEST(RecordFoldersScenario, TheRecordsScaleIsKeptInTheUsersCache) {
  Fixture f;
  auto write = [&](int peak) {
    std::vector<int> adc(5000, 0);
    for (int beat = 250; beat < 5000; beat += 400)
      for (int i = -10; i <= 10; ++i) adc[beat + i] = peak * (10 - std::abs(i)) / 10;
    f.Write("Ivanov/rec.hea", "rec 1 500 5000\nrec.dat 16 1000/mV 16 0 0 0 0 II\n# Ivanov Ivan 1234/24\n");
    f.Write("Ivanov/rec.dat", importing::Format16(adc));
  };
  write(1000);
  const fs::path cache = f.root / "cache";
  Environment xdg("XDG_CACHE_HOME", cache.string());
  const std::string strip = (f.root / "Ivanov/rec.hea/00M00S/00M00S00.CAR").string();
  {
    PosixFiles posix;
    RecordFolders files(posix, "test");
    EXPECT_EQ(ScaleOf(ReadStrip(files, strip)), "60");
  }
  std::vector<fs::path> entries;
  for (const auto& e : fs::directory_iterator(cache / "velmor")) entries.push_back(e.path());
  ASSERT_EQ(entries.size(), 1u);
  const std::string entry = scenario::ReadFile(entries[0]);
  EXPECT_NE(entry.find("file rec.hea\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("scale 60\n"), std::string::npos) << entry;
  for (const char* secret : {"Ivanov", "1234", "/"}) EXPECT_EQ(entry.find(secret), std::string::npos) << secret << ": " << entry;
  EXPECT_EQ(entries[0].filename().string().find("rec"), std::string::npos) << "named by the files' identity";
  EXPECT_EQ((fs::status(cache / "velmor").permissions() & fs::perms::all), fs::perms::owner_all);
  EXPECT_EQ(fs::directory_iterator(f.root / "Ivanov") == fs::directory_iterator(), false);
  EXPECT_EQ(std::distance(fs::directory_iterator(f.root / "Ivanov"), fs::directory_iterator()), 2)
      << "nothing beside the record";

  // The entry is what a new opening reads: a scale planted there is shown.
  std::string planted = entry;
  planted.replace(planted.find("scale 60"), 8, "scale 15");
  std::ofstream(entries[0]) << planted;
  {
    PosixFiles posix;
    RecordFolders files(posix, "test");
    EXPECT_EQ(ScaleOf(ReadStrip(files, strip)), "15");
  }
  // Taller beats in the same file are weighed again.
  write(3500);
  {
    PosixFiles posix;
    RecordFolders files(posix, "test");
    EXPECT_EQ(ScaleOf(ReadStrip(files, strip)), "30");
  }
  // A cache that cannot be made (its place is a file) and one that cannot
  // be written: the record opens all the same.
  f.Write("file", "x");
  for (const fs::path& place : {f.root / "file", f.root / "ro"}) {
    SCOPED_TRACE(place);
    fs::create_directories(f.root / "ro" / "velmor");
    fs::permissions(f.root / "ro" / "velmor", fs::perms::owner_read | fs::perms::owner_exec);
    Environment other("XDG_CACHE_HOME", place.string());
    PosixFiles posix;
    RecordFolders files(posix, "test");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ScaleOf(ReadStrip(files, strip)), "30");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  fs::permissions(f.root / "ro" / "velmor", fs::perms::owner_all);
}

// A record whose samples cannot be read past its header (its signal file
// cut short once the header was read) has no scale: a reason, and nothing
// kept for it.
TEST(RecordFoldersScenario, ARecordUnreadablePastItsHeaderHasNoScale) {
  Fixture f;
  f.Write("rec.hea", "rec 1 500 5000\nrec.dat 16 1000/mV 16 0 0 0 0 II\n");
  f.Write("rec.dat", importing::Format16(std::vector<int>(5000, 100)));
  Environment xdg("XDG_CACHE_HOME", (f.root / "cache").string());
  EcgRecord record;
  std::string error;
  ASSERT_TRUE(OpenRecord((f.root / "rec.hea").string(), record, error)) << error;
  fs::resize_file(f.root / "rec.dat", 4000);
  ScaleChoice choice;
  EXPECT_FALSE(RecordScale((f.root / "rec.hea").string(), record, choice, error));
  EXPECT_NE(error.find("ends before sample"), std::string::npos) << error;
  EXPECT_TRUE(!fs::exists(f.root / "cache" / "velmor") || fs::is_empty(f.root / "cache" / "velmor"));
}

// Every format the readers know opens as a folder, from files written by
// independent programs: EDF+ by EDFlib, GDF and HL7 aECG by biosig-tools'
// save2gdf. The first strip of each is the one velmor-import writes.
TEST(RecordFoldersScenario, EachFormatOpensAsAFolderOfTheImportersStrips) {
  Fixture f;
  ASSERT_TRUE(importing::WriteEdf(f.root / "src.edf", 250, 20, "ECG II", "uV", 5000,
                                  [](double t) { return std::fmod(t, 0.8) < 0.04 ? 1500.0 : 0.0; }));
  std::vector<std::string> records = {"src.edf"};
  if (fs::exists("/usr/bin/save2gdf")) {
    for (auto [flag, name] : {std::pair{"-f=GDF", "rec.gdf"}, std::pair{"-f=HL7", "rec.xml"}}) {
      std::string cmd = std::string("timeout 60 /usr/bin/save2gdf ") + flag + " " + (f.root / "src.edf").string() +
                        " " + (f.root / name).string() + " >/dev/null 2>&1";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      records.push_back(name);
    }
    // The aECG document as devices that write UTF-16 give it: its byte
    // order mark first, in either order, the declaration saying so.
    for (auto [name, mark, code] : {std::tuple{"rec16le.xml", "\\377\\376", "UTF-16LE"},
                                    std::tuple{"rec16be.xml", "\\376\\377", "UTF-16BE"}}) {
      const std::string to = scenario::Quote((f.root / name).string());
      std::string cmd = std::string("printf '") + mark + "' >" + to + " && sed 's/encoding=\"UTF-8\"/encoding=\"UTF-16\"/' " +
                        scenario::Quote((f.root / "rec.xml").string()) + " | iconv -f UTF-8 -t " + code + " >>" + to;
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      records.push_back(name);
    }
  }
  PosixFiles posix;
  RecordFolders files(posix, "test");
  auto top = Listed(files, f.root);
  importing::Scratch s;
  std::map<std::string, std::string> firstStrips;
  for (const std::string& name : records) {
    SCOPED_TRACE(name);
    EXPECT_NE(std::find(top.begin(), top.end(), std::pair{name, HostKind::Directory}), top.end());
    // 20 s of one signal: ten-second folders, then strips.
    auto tens = Listed(files, f.root / name);
    ASSERT_EQ(tens.size(), 2u);
    EXPECT_EQ(tens[0], (std::pair<std::string, HostKind>{"00M00S", HostKind::Directory}));
    const std::string bytes = ReadStrip(files, (f.root / name / "00M00S" / "00M00S00.CAR").string());
    ASSERT_EQ(bytes.size(), 1405u);
    auto out = s / name;
    fs::create_directories(out);
    auto run = importing::RunImport(s, {(f.root / name).string(), "--scale", ScaleOf(bytes), "--out", out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.Names().size(), 1u);
    EXPECT_EQ(bytes, scenario::ReadFile(out / run.Names()[0]));
    firstStrips[name] = bytes;
  }
  for (const char* utf16 : {"rec16le.xml", "rec16be.xml"}) {
    if (!firstStrips.count(utf16)) continue;  // no save2gdf here
    EXPECT_EQ(firstStrips[utf16], firstStrips["rec.xml"]) << utf16;
  }
}

// velmor-import --step: strips that overlap, each the strip a run of its own
// start writes; --all with the folders' step gives as many strips as the
// record's folder lists; a step that is no time of at least one sample is
// refused with one line and no file.
TEST(RecordFoldersScenario, ImportStepMakesEachStripFromItsOwnStart) {
  importing::Scratch s;
  fs::create_directories(s / "step");
  const std::string start = std::to_string(StripSeconds(100));
  auto stepped = importing::RunImport(s, {kRecord100.string(), "--start", start, "--step", "0.1", "--count", "3",
                                          "--scale", "60", "--out", (s / "step").string()});
  ASSERT_EQ(stepped.exitCode, 0) << stepped.err;
  ASSERT_EQ(stepped.Names().size(), 3u);
  for (long long k = 0; k < 3; ++k) {
    auto one = s / ("one" + std::to_string(k));
    fs::create_directories(one);
    auto run = importing::RunImport(s, {kRecord100.string(), "--start",
                                        std::to_string(StripSeconds(100 + k)),
                                        "--scale", "60", "--out", one.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.Names().size(), 1u);
    EXPECT_EQ(scenario::ReadFile(s / "step" / stepped.Names()[static_cast<std::size_t>(k)]),
              scenario::ReadFile(one / run.Names()[0]))
        << k;
  }

  Fixture f;
  f.Write("two.hea", "two 1 500 1000\ntwo.dat 16 1000/mV 16 0 0 0 0 II\n");
  f.Write("two.dat", importing::Format16(std::vector<int>(1000, 0)));
  PosixFiles posix;
  RecordFolders files(posix, "test");
  fs::create_directories(s / "all");
  auto all = importing::RunImport(s, {(f.root / "two.hea").string(), "--all", "--step", "0.1", "--scale", "60",
                                      "--out", (s / "all").string()});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(all.Names().size(), Listed(files, f.root / "two.hea").size());

  for (const char* bad : {"0", "-1", "x", "0.001", "1:2:3:4"}) {
    auto run = importing::RunImport(s, {kRecord100.string(), "--step", bad, "--count", "2", "--out",
                                        (s / "all").string()});
    EXPECT_EQ(run.exitCode, 2) << bad;
    EXPECT_NE(run.err.find("--step"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_EQ(s.Files("all").size(), all.Names().size()) << "nothing more written";
}

// A record whose name fills 8.3 shows as a folder whose name fits its cell
// with both brackets; the cell after it keeps its first column, and the
// folder opens by that name.
TEST(RecordFoldersScenario, ALongRecordNameFitsItsChooserCell) {
  Fixture f;
  const std::string twoSeconds = importing::Format16(std::vector<int>(1000, 0));
  f.Write("ABCDEFGH.hea", "ABCDEFGH 1 500 1000\nABCDEFGH.dat 16 1000(0)/mV 16 0 0 0 0 II\n");
  f.Write("ABCDEFGH.dat", twoSeconds);
  f.Write("a long record name.hea", "x 1 500 1000\nABCDEFGH.dat 16 1000(0)/mV 16 0 0 0 0 II\n");
  auto r = scenario::RunHeadless({"--drive", "C=" + f.root.string(), "--home", f.root.string(), "--cwd",
                                  f.root.string(), "--keys",
                                  "{Down}{Enter}{snap chooser}{Right}{Enter}{snap inside}{Esc}{Esc}"},
                                 "record-cell");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Cells begin at columns 6, 19, 32 and 45: [C:..], then the two records.
  const std::string row = cp866::FromUtf8(r.Row("chooser", 5));
  EXPECT_EQ(row.substr(19, 13), "<ABCDE~1.HEA>") << r.Row("chooser", 5);
  EXPECT_EQ(row.substr(32, 13), "<ALONG~1.HEA>") << r.Row("chooser", 5);
  EXPECT_EQ(row.substr(45, 13), std::string(13, ' ')) << r.Row("chooser", 5);
  EXPECT_NE(r.Row("inside", 5).find("00M00S00.CAR"), std::string::npos) << r.Row("inside", 5);
}
