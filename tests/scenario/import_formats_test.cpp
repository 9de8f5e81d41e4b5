// velmor-import over the clinical formats, from files that independent
// programs wrote: biosig-tools' save2gdf turns an EDF+ file that EDFlib made
// from record 100 into GDF and HL7 aECG; SCP-ECG records, which nothing here
// writes, are made from the standard's tables and read back by save2gdf.
// Each strip must lie within one pixel of the strip made from the EDF+
// source and of the source resampled apart from the importer, and the
// patient fields must come through. Malformed files are refused with one
// line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "scenario/import_run.h"
#include "scenario/scp_writer.h"
#include "scenario/strip_reference.h"

using importing::Car;
using importing::ReadCar;
using importing::RunImport;
using importing::Scratch;

namespace {
const std::filesystem::path kRecord100 = VELMOR_RECORD_100;
constexpr const char* kSave2gdf = "/usr/bin/save2gdf";

// Record 100's MLII, its first `seconds`, in microvolts (200 units a mV,
// baseline 1024).
std::vector<double> Mlii(int seconds) {
  std::vector<int> mlii, v5;
  reference::Record100(kRecord100, 360LL * seconds, mlii, v5);
  std::vector<double> v;
  for (int x : mlii) v.push_back((x - 1024) * 5.0);
  return v;
}

// The EDF+ source: 30 s of MLII as lead II, with a patient.
void WriteSource(const std::filesystem::path& path) {
  const std::vector<double> v = Mlii(30);
  ASSERT_TRUE(importing::WriteEdf(path, 360, 30, "ECG II", "uV", 10240,
                                  [&](double t) { return v[static_cast<std::size_t>(std::lround(t * 360))]; },
                                  [](int h) {
                                    edf_set_startdatetime(h, 2024, 3, 5, 23, 59, 58);
                                    edf_set_patientname(h, "Ivanov Ivan");
                                    edf_set_gender(h, 1);
                                    edf_set_birthdate(h, 1970, 3, 6);
                                    edf_set_patientcode(h, "1234/24");
                                  }));
}

// save2gdf converting a file; false when it fails.
bool Save2gdf(const std::string& options, const std::filesystem::path& from, const std::filesystem::path& to) {
  std::string cmd = std::string("timeout 60 ") + kSave2gdf + " " + options + " " + scenario::Quote(from.string()) + " " +
                    scenario::Quote(to.string()) + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0 && std::filesystem::exists(to);
}

std::vector<Car> Strips(const Scratch& s, const std::filesystem::path& input, const std::string& dir) {
  std::filesystem::create_directory(s / dir);
  auto r = RunImport(s, {input.string(), "--start", "5", "--count", "8", "--out", (s / dir).string()});
  EXPECT_EQ(r.exitCode, 0) << input << ": " << r.err;
  std::vector<Car> out;
  for (const auto& n : r.Names()) out.push_back(ReadCar(s / dir / n));
  return out;
}

// Every sample of every strip within one pixel of the source's.
void ExpectWithinOnePixel(const std::vector<Car>& got, const std::vector<Car>& source, const std::string& what) {
  ASSERT_EQ(got.size(), source.size()) << what;
  for (std::size_t k = 0; k < got.size(); ++k) {
    ASSERT_EQ(got[k].samples.size(), 297u) << what;
    EXPECT_EQ(got[k].samples[296], source[k].samples[296]) << what;
    for (std::size_t i = 0; i < 296; ++i)
      EXPECT_LE(std::abs(got[k].samples[i] - source[k].samples[i]), 1) << what << " strip " << k + 1 << " sample " << i + 1;
  }
}
}  // namespace

TEST(ImportFormats, GdfAndAecgFromSave2gdfMatchTheirEdfSource) {
  if (!std::filesystem::exists(kSave2gdf)) GTEST_SKIP() << "biosig-tools' save2gdf is not installed";
  Scratch s;
  WriteSource(s / "src.edf");
  // save2gdf writes the patient's name only when asked (-n), and then
  // crashes writing aECG; the aECG file is written without it.
  ASSERT_TRUE(Save2gdf("-n -f=GDF", s / "src.edf", s / "rec.gdf"));
  ASSERT_TRUE(Save2gdf("-f=HL7", s / "src.edf", s / "rec.xml"));
  const auto source = Strips(s, s / "src.edf", "edf");
  ASSERT_EQ(source.size(), 8u);

  // Each strip also against the source resampled apart from the importer.
  std::vector<double> mlii = Mlii(30);
  for (double& v : mlii) v /= 1000;
  auto follows = [&](const std::vector<Car>& strips, const std::string& what) {
    for (std::size_t k = 0; k < strips.size(); ++k)
      reference::ExpectStripFollows(strips[k], mlii, 360, 5 * 172.5 + static_cast<double>(k) * 296, 60,
                                    what + " strip " + std::to_string(k + 1));
  };
  const auto gdf = Strips(s, s / "rec.gdf", "gdf");
  ExpectWithinOnePixel(gdf, source, "GDF");
  follows(gdf, "GDF");
  ASSERT_FALSE(gdf.empty());
  EXPECT_EQ(gdf[0].header, (std::vector<std::string>{"06.03.2024", "00:00:03", "Ivanov Ivan", std::string("муж"_cp),
                                                      "53", "1234/24", ""}));

  const auto aecg = Strips(s, s / "rec.xml", "aecg");
  ExpectWithinOnePixel(aecg, source, "aECG");
  follows(aecg, "aECG");
  ASSERT_FALSE(aecg.empty());
  EXPECT_EQ(aecg[0].header[0], "06.03.2024");
  // save2gdf writes the start a second early (23:59:57).
  EXPECT_EQ(aecg[0].header[1].substr(0, 7), "00:00:0");
  EXPECT_EQ(aecg[0].header[3], std::string("муж"_cp));
  EXPECT_EQ(aecg[0].header[4], "53");
  EXPECT_EQ(aecg[0].header[5], "1234/24");

  auto r = RunImport(s, {(s / "rec.xml").string(), "--list"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("1\tECG II\t360/s\t10800 samples\tmV\t", 0), 0u) << r.out;
  r = RunImport(s, {(s / "rec.gdf").string(), "--list"});
  EXPECT_EQ(r.out.rfind("1\tECG II\t360/s\t10800 samples\tuV\t", 0), 0u) << r.out;
}

namespace {
// The bytes of a file with some replaced, or cut short.
std::string Patched(std::string bytes, std::size_t at, const std::string& with) { return bytes.replace(at, with.size(), with); }

std::string Le(std::uint64_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  return out;
}

// A small aECG document of one lead, with `digits` as its samples.
std::string Aecg(const std::string& digits, const std::string& scale = "<scale value=\"5\" unit=\"uV\"/>") {
  return "<?xml version=\"1.0\"?>\n<AnnotatedECG xmlns=\"urn:hl7-org:v3\"><component><series><component><sequenceSet>"
         "<component><sequence><code code=\"TIME_ABSOLUTE\"/><value><head value=\"20240305120000\"/>"
         "<increment value=\"0.002\" unit=\"s\"/></value></sequence></component>"
         "<component><sequence><code code=\"MDC_ECG_LEAD_II\"/><value><origin value=\"0\" unit=\"uV\"/>" +
         scale + "<digits>" + digits + "</digits></value></sequence></component>"
         "</sequenceSet></component></series></component></AnnotatedECG>\n";
}

// A document in UTF-16, little-endian with its byte order mark, as some
// devices write them (ASCII only).
std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += std::string(1, c) + '\0';
  return out;
}

struct BadCase {
  std::string file, bytes, says;
};

void ExpectRefused(const Scratch& s, const std::vector<BadCase>& cases) {
  std::filesystem::create_directory(s / "out");
  for (const auto& c : cases) {
    s.Write(c.file, c.bytes);
    auto r = RunImport(s, {(s / c.file).string(), "--out", (s / "out").string()});
    EXPECT_EQ(r.exitCode, 2) << c.file << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.file << ": " << r.err;
    EXPECT_NE(r.err.find(c.file), std::string::npos) << c.file << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.file << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.file;
    EXPECT_TRUE(s.Files("out").empty()) << c.file;
  }
}
}  // namespace

TEST(ImportFormats, MalformedGdfIsRefusedWithOneLine) {
  if (!std::filesystem::exists(kSave2gdf)) GTEST_SKIP() << "biosig-tools' save2gdf is not installed";
  Scratch s;
  WriteSource(s / "src.edf");
  ASSERT_TRUE(Save2gdf("-f=GDF", s / "src.edf", s / "rec.gdf"));
  const std::string good = scenario::ReadFile(s / "rec.gdf");
  ASSERT_GT(good.size(), 1024u);
  // One signal: its variable header at 256 (samples a record at 216, the
  // data type at 220), the fixed header's fields as the format places them.
  EXPECT_EQ(RunImport(s, {(s / "rec.gdf").string(), "--list"}).exitCode, 0);
  ExpectRefused(s, {
                       {"cut.gdf", good.substr(0, good.size() - 1000), "truncated"},
                       {"head.gdf", good.substr(0, 300), "truncated in its GDF header"},
                       {"records.gdf", Patched(good, 236, Le(1LL << 40, 8)), "truncated"},
                       {"none.gdf", Patched(good, 236, Le(0, 8)), "no data records"},
                       {"signals.gdf", Patched(good, 252, Le(0, 2)), "counts 0 signals"},
                       {"blocks.gdf", Patched(good, 184, Le(0xFFFF, 2)), "truncated in its GDF header"},
                       {"few.gdf", Patched(good, 184, Le(1, 2)), "header length"},
                       {"type.gdf", Patched(good, 256 + 220, Le(99, 4)), "data type 99"},
                       {"spr.gdf", Patched(good, 256 + 216, Le(0, 4)), "0 samples a data record"},
                       {"range.gdf", Patched(good, 256 + 104, Le(0x7FE1CCF385EBC8A0, 8)), "out of bounds"},
                       {"dur.gdf", Patched(good, 244, Le(0, 8)), "no valid duration"},
                       {"ver.gdf", Patched(good, 4, "9.99"), "version"},
                   });
}

TEST(ImportFormats, XmlThatIsNotAecgOrTooLargeIsRefusedWithOneLine) {
  Scratch s;
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE AnnotatedECG [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;\">]>"
      "<AnnotatedECG xmlns=\"urn:hl7-org:v3\">&b;</AnnotatedECG>";
  // One text of 12 MB: more than libxml2 takes as one text node.
  std::string huge;
  huge.reserve(12 << 20);
  while (huge.size() < (12u << 20)) huge += "1234 ";
  std::string attributes;
  for (int i = 0; i < 257; ++i) attributes += " a" + std::to_string(i) + "='x=\"1\"'";
  std::string many = Aecg("1 2 3 4");
  many.insert(many.find("<series") + 7, attributes);
  // Just as many in a comment, CDATA and quoted values are no attributes.
  std::string fewer = Aecg("1 2 3 4");
  fewer.insert(fewer.find("<component>"), "<!-- <a" + attributes + "> --><?pi" + attributes + "?>");
  fewer.insert(fewer.find("<series") + 7, " a='" + std::string(300, '=') + "'");
  s.Write("fewer.xml", fewer);
  EXPECT_EQ(RunImport(s, {(s / "fewer.xml").string(), "--list"}).exitCode, 0);
  ExpectRefused(s, {
                       {"html.xml", "<?xml version=\"1.0\"?><html><body>AnnotatedECG</body></html>", "not an HL7 aECG document"},
                       {"ns.xml", "<AnnotatedECG xmlns=\"urn:other\"></AnnotatedECG>", "not an HL7 aECG document"},
                       {"cut.xml", Aecg("1 2 3 4").substr(0, 300), "not well-formed XML"},
                       {"empty.xml", "<AnnotatedECG xmlns=\"urn:hl7-org:v3\"/>", "without a rhythm waveform"},
                       {"junk.xml", Aecg("1 2 x3 4"), "\"x3\""},
                       {"noscale.xml", Aecg("1 2 3 4", ""), "no scale"},
                       {"unit.xml", Aecg("1 2 3 4", "<scale value=\"5\" unit=\"mmHg\"/>"), "not a voltage"},
                       {"laughs.xml", laughs, "document type declaration"},
                       {"huge.xml", Aecg(huge), "not well-formed XML"},
                       // libxml2's start tags cost the square of their attributes.
                       {"attrs.xml", many, "an element with more than 256 attributes"},
                       {"attrs16.xml", Utf16(many), "an element with more than 256 attributes"},
                   });
  // The small document itself imports: the cases failed for their causes.
  std::string digits;
  for (int i = 0; i < 1000; ++i) digits += std::to_string(i % 50 * 4) + " ";
  s.Write("good.xml", Aecg(digits));
  auto r = RunImport(s, {(s / "good.xml").string(), "--list"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("1\tII\t500/s\t1000 samples\tmV\t", 0), 0u) << r.out;
}

// SCP-ECG: records made byte by byte from the standard's tables
// (scenario/scp_writer.h), in every coding the reader takes. Each is read
// back by save2gdf too, so the coding is not only our reading of our
// writing.
namespace {
// A beat at 75 a minute, in mV: P, Q, R (1.6 mV), S and T.
double Beat(double t) {
  const double p = std::fmod(t, 0.8);
  auto wave = [&](double at, double width, double mv) { return mv * std::exp(-0.5 * (p - at) * (p - at) / (width * width)); };
  return wave(0.2, 0.025, 0.15) + wave(0.33, 0.008, -0.1) + wave(0.35, 0.01, 1.6) + wave(0.37, 0.008, -0.3) +
         wave(0.6, 0.04, 0.3);
}

// Leads I, II, V1 and V5: 10 s at 500 a second, in units of 5 uV.
std::vector<scp::Lead> ScpLeads() {
  const std::pair<int, double> leads[] = {{1, 0.6}, {2, 1.0}, {3, -0.5}, {7, 1.2}};
  std::vector<scp::Lead> out;
  for (auto [code, gain] : leads) {
    scp::Lead l{code, {}};
    for (int i = 0; i < 5000; ++i) l.values.push_back(std::lround(gain * Beat(i / 500.0) * 200));
    out.push_back(l);
  }
  return out;
}

// The patient of section 1: last and first name, ID, birth date, sex,
// acquisition date and time, the confirming physician.
std::string ScpPatient() {
  return scp::TextTag(0, "Ivanov") + scp::TextTag(1, "Ivan") + scp::TextTag(2, "1234/24") +
         scp::Tag(5, scp::Le(1970, 2) + "\x03\x06") + scp::Tag(8, "\x01") + scp::Tag(25, scp::Le(2024, 2) + "\x03\x05") +
         scp::Tag(26, "\x17\x3b\x3a") + scp::TextTag(21, "Petrova A.S.");
}

// Each lead's reference beat: 300 samples around the first R peak (sample
// 176), in units of `nanovolts` (a divisor of 5000); taken away around all
// twelve R peaks.
scp::Subtraction ScpSubtraction(const std::vector<scp::Lead>& leads, unsigned nanovolts = 5000) {
  scp::Subtraction s;
  for (const auto& l : leads) {
    std::vector<long long> beat;
    for (int i = 100; i < 400; ++i) beat.push_back(5000 / nanovolts * l.values[static_cast<std::size_t>(i)]);
    s.beat.push_back(beat);
  }
  s.nanovolts = nanovolts;
  s.fiducial = 76;
  for (int b = 0; b < 12; ++b) s.complexes.push_back(176 + 400 * b);
  s.before = 40;
  s.after = 60;
  return s;
}

// save2gdf's reading of one lead (from 1), in uV; empty when it fails.
std::vector<double> Save2gdfLead(const Scratch& s, const std::filesystem::path& scp, int lead) {
  const auto asc = s / (scp.stem().string() + ".asc");
  if (!Save2gdf("-f=ASCII", scp, asc)) return {};
  std::istringstream in(scenario::ReadFile(asc.string().substr(0, asc.string().size() - 3) + "a0" + std::to_string(lead)));
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}
}  // namespace

// Where the kernel cannot say where the program lies (no /proc, here a
// mount namespace with an empty /proc), a module planted in the working
// directory is never loaded; the program's own is found where it was built.
TEST(ImportFormats, AModuleInTheWorkingDirectoryIsNeverLoadedWithoutProc) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "a program built with AddressSanitizer cannot run without /proc";
#endif
  if (std::system("unshare --mount --propagation private true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs a mount namespace (unshare as the superuser)";
  Scratch s;
  std::filesystem::copy_file(VELMOR_PLANTED_MODULE, s / "velmor-aecg.so");
  std::string digits;
  for (int i = 0; i < 2000; ++i) digits += std::to_string(i % 200) + " ";
  s.Write("rec.xml", Aecg(digits));
  const std::string run = "mount -t tmpfs none /proc && test ! -e /proc/self/exe && cd " + scenario::Quote(s.root.string()) +
                          " && exec " + scenario::Quote(VELMOR_IMPORT) + " --list rec.xml";
  const std::string out = (s / "out.txt").string();
  const int status = std::system(("unshare --mount --propagation private sh -c " + scenario::Quote(run) + " >" +
                                  scenario::Quote(out) + " 2>&1")
                                     .c_str());
  const std::string said = scenario::ReadFile(out);
  EXPECT_FALSE(std::filesystem::exists(s / "PLANTED_MODULE_RAN")) << said;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_NE(said.find("1\tII\t500/s"), std::string::npos) << said;
}

TEST(ImportFormats, ScpEcgInEachCodingMatchesItsSourceAndSave2gdf) {
  if (!std::filesystem::exists(kSave2gdf)) GTEST_SKIP() << "biosig-tools' save2gdf is not installed";
  Scratch s;
  const auto leads = ScpLeads();
  const auto& ii = leads[1].values;
  std::vector<double> millivolts;
  for (long long v : ii) millivolts.push_back(v * 0.005);
  // The source through EDFlib: lead II, with the same patient.
  ASSERT_TRUE(importing::WriteEdf(s / "src.edf", 500, 10, "ECG II", "uV", 10240,
                                  [&](double t) { return 5.0 * ii[static_cast<std::size_t>(std::lround(t * 500))]; },
                                  [](int h) { edf_set_startdatetime(h, 2024, 3, 5, 23, 59, 58); }));
  // At one scale: the SCP-ECG records' twelve leads choose their own
  // together, the source's one lead alone.
  std::filesystem::create_directory(s / "edf");
  auto r = RunImport(s, {(s / "src.edf").string(), "--start", "2", "--count", "4", "--scale", "60", "--out",
                         (s / "edf").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<Car> source;
  for (const auto& n : r.Names()) source.push_back(ReadCar(s / "edf" / n));

  // The reference beat in the rhythm's unit, and in a finer one of its own.
  const scp::Subtraction sub = ScpSubtraction(leads), fine = ScpSubtraction(leads, 1000);
  // Tables of the record's own, as devices write them: the default table in
  // full, and a single code of 16 bits.
  const std::vector<scp::Table> written = {scp::DefaultTable()}, sixteen = {{{{0, 16, 0, 0}}}};
  struct Case {
    std::string name;
    bool huffman;
    int differences;
    const scp::Subtraction* subtraction;
    const std::vector<scp::Table>* tables = nullptr;
    int firstSample = 1;
  } cases[] = {
      // Huffman-coded values themselves reach the 8- and 16-bit escapes.
      {"plain", false, 0, nullptr}, {"huffman", true, 0, nullptr}, {"diff1", true, 1, nullptr},
      {"diff2", true, 2, nullptr},  {"ref", true, 2, &sub},        {"refplain", false, 1, &sub},
      {"reffine", true, 1, &fine},  {"written", true, 2, &sub, &written}, {"sixteen", true, 0, nullptr, &sixteen},
      // The first sample numbered 0, the QRS zones counted alike: read with
      // one line of warning.
      {"zero", true, 2, &sub, nullptr, 0},
  };
  for (const Case& c : cases) {
    const auto path = s / (c.name + ".scp");
    scp::Coding coding{5000, 2000, c.huffman, c.differences, c.subtraction, c.tables, c.firstSample};
    s.Write(path.filename().string(), scp::Make(leads, coding, ScpPatient()).Bytes());
    std::filesystem::create_directory(s / c.name);
    r = RunImport(s, {path.string(), "--start", "2", "--count", "4", "--scale", "60", "--out", (s / c.name).string()});
    ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    const std::string warning = "velmor-import: warning: " + path.string() +
                                ": section 3 numbers the first sample 0, not 1; its leads were read as numbered from 0\n";
    if (c.firstSample != 1) {
      EXPECT_NE(r.err.find(warning), std::string::npos) << c.name << ": " << r.err;
    }
    std::size_t warnings = 0;
    for (std::size_t at = r.err.find("warning"); at != std::string::npos; at = r.err.find("warning", at + 1)) ++warnings;
    EXPECT_EQ(warnings, c.firstSample == 1 ? 0u : 1u) << c.name << ": " << r.err;
    std::vector<Car> got;
    for (const auto& n : r.Names()) got.push_back(ReadCar(s / c.name / n));
    ExpectWithinOnePixel(got, source, c.name);
    for (std::size_t k = 0; k < got.size(); ++k)
      reference::ExpectStripFollows(got[k], millivolts, 500, 2 * 172.5 + static_cast<double>(k) * 296, 60,
                                    c.name + " strip " + std::to_string(k + 1));
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].header, (std::vector<std::string>{"06.03.2024", "00:00:00", "Ivanov Ivan", std::string("муж"_cp),
                                                       "53", "1234/24", "Petrova A.S."}))
        << c.name;

    // save2gdf decodes the same values. Where the reference beat was taken
    // away it gives what is left, not adding the beat back; and it scales
    // that residue by the beat's unit, so a beat of a unit of its own is
    // left out.
    // biosig-tools 2.x reads no table of a record's own ("Empty node in
    // Huffman table", even for the default table written in full): those
    // records are held against their source alone.
    if (c.subtraction && c.subtraction->nanovolts != 5000) continue;
    if (c.tables) continue;
    const std::vector<double> theirs = Save2gdfLead(s, path, 2);
    ASSERT_EQ(theirs.size(), ii.size()) << c.name;
    std::vector<double> expected(ii.begin(), ii.end());
    for (long long fc : c.subtraction ? sub.complexes : std::vector<long long>{})
      for (long long k = fc - sub.before; k <= fc + sub.after; ++k)
        expected[static_cast<std::size_t>(k - 1)] -= sub.beat[1][static_cast<std::size_t>(k - fc + sub.fiducial - 1)];
    for (std::size_t i = 0; i < ii.size(); ++i)
      ASSERT_NEAR(theirs[i], 5 * expected[i], 1e-6) << c.name << " sample " << i + 1;
  }

  r = RunImport(s, {(s / "ref.scp").string(), "--list"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find("# ")),
            "1\tI\t500/s\t5000 samples\tmV\tscale 50 px/mV\n2\tII\t500/s\t5000 samples\tmV\tscale 50 px/mV\n"
            "3\tV1\t500/s\t5000 samples\tmV\tscale 50 px/mV\n4\tV5\t500/s\t5000 samples\tmV\tscale 50 px/mV\n");
  EXPECT_NE(r.out.find("# name: Ivanov Ivan\n# sex: M\n# age: 53\n# record number: 1234/24\n# doctor: Petrova A.S.\n"
                       "# start: 2024-03-05 23:59:58\n"),
            std::string::npos)
      << r.out;
}

namespace {
// The record's CRC made right again after its bytes were changed.
std::string Resealed(std::string bytes) { return bytes.replace(0, 2, scp::Le(scp::Crc(bytes, 2), 2)); }

// A pointer section's entry changed (sections 0 to 11 from byte 22, ten
// bytes each: id, length, index), its CRC and the record's made right.
std::string Repointed(const std::string& bytes, int section, std::size_t field, std::uint64_t value) {
  std::string b = Patched(bytes, 22 + 10 * static_cast<std::size_t>(section) + field, Le(value, field == 0 ? 2 : 4));
  const std::size_t length = static_cast<unsigned char>(b[10]) | static_cast<unsigned char>(b[11]) << 8;
  b.replace(6, 2, scp::Le(scp::Crc(b.substr(0, 6 + length), 8), 2));
  return Resealed(b);
}
}  // namespace

// A handheld recorder's record: one lead at 150 a second, section 2 holding
// a table of a single 16-bit code.
TEST(ImportFormats, AHandheldScpEcgOfOneLeadWithASixteenBitCodeOfItsOwn) {
  Scratch s;
  scp::Lead ii{2, {}};
  std::vector<double> millivolts;
  for (int i = 0; i < 1500; ++i) {
    ii.values.push_back(std::lround(Beat(i / 150.0) * 200));
    millivolts.push_back(static_cast<double>(ii.values.back()) * 0.005);
  }
  const std::vector<scp::Table> sixteen = {{{{0, 16, 0, 0}}}};
  s.Write("hand.scp", scp::Make({ii}, {5000, 6667, true, 0, nullptr, &sixteen}, ScpPatient()).Bytes());
  auto r = RunImport(s, {(s / "hand.scp").string(), "--list"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("1\tII\t149.993/s\t1500 samples\tmV\t", 0), 0u) << r.out;
  std::filesystem::create_directory(s / "out");
  r = RunImport(s, {(s / "hand.scp").string(), "--start", "1", "--out", (s / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Car car = ReadCar(s / "out" / r.Names().at(0));
  reference::ExpectStripFollows(car, millivolts, 1e6 / 6667, std::llround(172.5), car.samples[296], "handheld");
}

TEST(ImportFormats, MalformedScpEcgIsRefusedWithOneLine) {
  Scratch s;
  std::vector<scp::Lead> leads = ScpLeads();
  for (auto& l : leads) l.values.resize(1000);
  const scp::Coding huffman{5000, 2000, true, 2, nullptr}, plain{5000, 2000, false, 0, nullptr};
  const scp::Record record = scp::Make(leads, huffman, ScpPatient());
  const std::string good = record.Bytes();
  // Where a section begins: its pointer's index, counted from 1.
  auto index = [&](int section) {
    const auto* p = reinterpret_cast<const unsigned char*>(good.data()) + 22 + 10 * section + 6;
    return static_cast<std::size_t>(p[0] | p[1] << 8 | p[2] << 16);
  };
  // A record with one section's data changed, every CRC right.
  auto with = [](scp::Record r, int section, const std::function<void(std::string&)>& change) {
    if (change) change(r.sections[section]);
    return r.Bytes();
  };
  auto set = [](std::size_t at, const std::string& bytes) {
    return [=](std::string& d) { d.replace(at, bytes.size(), bytes); };
  };
  const scp::Subtraction sub = [&] {
    scp::Subtraction x = ScpSubtraction(leads);
    x.complexes.resize(2);
    return x;
  }();
  scp::Record zoned = scp::Make(leads, {5000, 2000, true, 2, &sub}, ScpPatient());
  // The default table written in full: one code made a prefix of another,
  // one too wide, a switch to no table, too few codes, and 0 coded "00",
  // which leaves "01" no code.
  const std::vector<scp::Table> written = {scp::DefaultTable()};
  const scp::Record own = scp::Make(leads, {5000, 2000, true, 2, nullptr, &written}, ScpPatient());
  std::string flipped = good;
  flipped[index(6) + 40] ^= 0x10;
  std::string tagPast = ScpPatient() + scp::Tag(30, "free text");
  tagPast[tagPast.size() - 11] = '\x40';  // the free text's length now runs past the section

  ExpectRefused(s, {
      {"short.scp", good.substr(0, 20), "too short for an SCP-ECG record"},
      {"cut.scp", good.substr(0, good.size() - 100), "truncated: its record length says"},
      {"crc.scp", flipped, "the record fails its CRC check"},
      {"section.scp", Resealed(flipped), "section 6 fails its CRC check"},
      {"length.scp", Repointed(good, 6, 2, good.size() - index(6) + 3), "does not lie within the record"},
      {"shorter.scp", Repointed(good, 6, 2, 100), "by its header, 100 by the pointer section"},
      {"index.scp", Repointed(good, 3, 6, index(1)), "section 3's pointer leads to the header of section 1"},
      {"tag.scp", with(record, 1, [&](std::string& d) { d = tagPast; }), "section 1's field 30 runs past"},
      {"no3.scp", [&] { scp::Record r = record; r.sections.erase(3); return r.Bytes(); }(), "no lead definition"},
      {"leads.scp", with(record, 3, set(0, "\x09")), "section 3 is too short for its 9 leads"},
      {"order.scp", with(record, 3, set(2, Le(2000, 4))), "runs from sample 2000 to 1000"},
      {"count.scp", with(record, 3, set(2 + 4, Le(3000, 4))), "lead I's rhythm data ends after"},
      {"huge.scp", with(record, 3, set(2 + 4, Le(1 << 30, 4))), "too large a record to import"},
      {"raw.scp", with(scp::Make(leads, plain, ""), 3, set(2 + 4, Le(1200, 4))),
       "lead I's rhythm data holds 2000 bytes, not the 2400"},
      {"tables.scp", with(record, 2, set(0, Le(1, 2))), "section 2's Huffman table 1 lies past the section's end"},
      {"prefix.scp", with(own, 2, set(2 + 2 + 9 * 1, "\x01")), "are one the other's prefix"},
      {"wide.scp", with(own, 2, set(2 + 2, "\x21\x21")), "33 bits of prefix in 33"},
      {"switch.scp", with(own, 2, set(2 + 2 + 2, std::string("\x00\x02\x00", 3))), "switches to table 2, which section 2 lacks"},
      {"codes.scp", with(own, 2, set(2, Le(30, 2))), "table 1's codes run past the section's end"},
      {"unknown.scp", with(own, 2, set(2 + 2, "\x02\x02")), "holds a code its Huffman tables lack"},
      {"bimodal.scp", with(record, 6, set(5, "\x01")), "bimodal compression"},
      {"avm.scp", with(record, 6, set(0, Le(0, 2))), "amplitude of 0 nV"},
      {"interval.scp", with(record, 6, set(2, Le(0, 2))), "sample interval of 0 us"},
      {"diff.scp", with(record, 6, set(4, "\x03")), "difference coding 3"},
      {"bytes.scp", with(record, 6, set(6, Le(60000, 2))), "section 6's lead 1 runs past"},
      {"noref.scp", with(record, 3, set(1, "\x25")), "section 4 is missing"},
      {"zone.scp", with(zoned, 4, set(6 + 2, Le(300, 4))), "QRS complex 1 has a subtraction zone that cannot be"},
      // Thousands of these would add the beat back thousands of times.
      {"overlap.scp", with(zoned, 4, set(6 + 14 + 2, Le(200, 4))), "subtraction zones overlap (samples 136-236 and 200-636)"},
      {"refint.scp", with(zoned, 5, set(2, Le(1000, 2))), "reference beat's sample interval (1000 us)"},
  });
  // The record itself imports: each case failed for its own cause.
  s.Write("good.scp", good);
  auto r = RunImport(s, {(s / "good.scp").string(), "--list"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("1\tI\t500/s\t1000 samples\tmV\t", 0), 0u) << r.out;
}

TEST(ImportFormats, ScpEcgPatientFieldsInTheirOtherForms) {
  Scratch s;
  std::vector<scp::Lead> leads = ScpLeads();
  leads.resize(2);
  // Version 3 writes UTF-8; an age given in years wins over the birth date;
  // a time without a date is the strip's time of day.
  const std::string patient = scp::TextTag(0, "Иванов") + scp::TextTag(1, "Иван") + scp::Tag(4, Le(61, 2) + "\x01") +
                              scp::Tag(5, Le(1970, 2) + "\x03\x06") + scp::Tag(8, "\x02") +
                              scp::Tag(26, std::string("\x08\x1e\x00", 3)) + scp::TextTag(20, "Петрова А.С.");
  s.Write("v3.scp", scp::Make(leads, {5000, 2000, true, 2, nullptr}, patient).Bytes());
  std::filesystem::create_directory(s / "out");
  auto r = RunImport(s, {(s / "v3.scp").string(), "--start", "1", "--out", (s / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.Names().size(), 1u);
  const Car car = ReadCar(s / "out" / r.Names()[0]);
  EXPECT_EQ(car.header, (std::vector<std::string>{"", "08:30:01", std::string("Иванов Иван"_cp), std::string("жен"_cp), "61",
                                                  "v3", std::string("Петрова А.С."_cp)}));

  // Version 2 names its character set in the acquiring device's language
  // code (byte 16 of field 14): 0x13 is ISO 8859-5, Cyrillic.
  std::string device(36, '\0');
  device[16] = '\x13';
  const std::string iso = scp::Tag(14, device) + scp::TextTag(0, "\xC1\xD8\xD4\xDE\xE0\xDE\xD2") +
                          scp::TextTag(1, "\xBF\xF1\xE2\xE0") + scp::Tag(4, Le(7, 2) + "\x02");
  s.Write("iso.scp", scp::Make(leads, {5000, 2000, true, 2, nullptr}, iso).Bytes());
  r = RunImport(s, {(s / "iso.scp").string(), "--list"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // An age in months is 0 years.
  EXPECT_NE(r.out.find("# name: Сидоров Пётр\n# age: 0\n"), std::string::npos) << r.out;

  // Fields without the closing tag, padded with a zero to an even length.
  scp::Record padded = scp::Make(leads, {5000, 2000, true, 2, nullptr}, "");
  padded.sections[1] = scp::TextTag(0, "Abc");
  s.Write("padded.scp", padded.Bytes());
  r = RunImport(s, {(s / "padded.scp").string(), "--list"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("# name: Abc\n"), std::string::npos) << r.out;
}
