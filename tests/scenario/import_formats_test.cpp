// velmor-import over the clinical formats, from files that independent
// programs wrote: biosig-tools' save2gdf turns an EDF+ file that EDFlib made
// from record 100 into GDF and HL7 aECG. Each strip must lie within one
// pixel of the strip made from that EDF+ source, and the patient fields must
// come through. Malformed files are refused with one line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "scenario/import_run.h"

using importing::Car;
using importing::ReadCar;
using importing::RunImport;
using importing::Scratch;

namespace {
const std::filesystem::path kRecord100 = VELMOR_RECORD_100;
constexpr const char* kSave2gdf = "/usr/bin/save2gdf";

// Record 100's MLII, its first `seconds`, in microvolts (format 212, the
// first of each frame's two samples; 200 units a mV, baseline 1024).
std::vector<double> Mlii(int seconds) {
  std::string dat = scenario::ReadFile(kRecord100.string() + ".dat");
  std::vector<double> v;
  for (long long i = 0; i < 360LL * seconds; ++i) {
    auto b = [&](long long k) { return static_cast<int>(static_cast<unsigned char>(dat[static_cast<std::size_t>(k)])); };
    int x = b(3 * i) | (b(3 * i + 1) & 0x0F) << 8;
    v.push_back(((x >= 2048 ? x - 4096 : x) - 1024) * 5.0);
  }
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

  const auto gdf = Strips(s, s / "rec.gdf", "gdf");
  ExpectWithinOnePixel(gdf, source, "GDF");
  ASSERT_FALSE(gdf.empty());
  EXPECT_EQ(gdf[0].header, (std::vector<std::string>{"06.03.2024", "00:00:03", "Ivanov Ivan", std::string("муж"_cp),
                                                      "53", "1234/24", ""}));

  const auto aecg = Strips(s, s / "rec.xml", "aecg");
  ExpectWithinOnePixel(aecg, source, "aECG");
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
                   });
  // The small document itself imports: the cases failed for their causes.
  std::string digits;
  for (int i = 0; i < 1000; ++i) digits += std::to_string(i % 50 * 4) + " ";
  s.Write("good.xml", Aecg(digits));
  auto r = RunImport(s, {(s / "good.xml").string(), "--list"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("1\tII\t500/s\t1000 samples\tmV\t", 0), 0u) << r.out;
}
