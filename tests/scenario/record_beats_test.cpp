// The beat labels a record carries in its own format (an HL7 aECG
// document's beat annotations, a DICOM waveform's annotation sequence,
// SCP-ECG's QRS locations) reach what stands beside the screen for a strip
// opened from it: the readout names the beat under the cursor, the results
// file lists those inside the strip, the overview marks them. A damaged
// annotation is said once on standard error and the record opens without
// labels. The files are written here as text (XML, dcmdump's form for
// DCMTK's dump2dcm) or byte by byte from the format's tables.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenario/headless_run.h"
#include "scenario/import_run.h"
#include "scenario/scp_writer.h"
#include "scenario/snapshot_png.h"

namespace fs = std::filesystem;

namespace {
// Ten seconds of lead II at 500 per second: a 1 mV R wave every second at
// k + 0.5 s, the fifth (4.5 s) a ventricular premature beat.
constexpr int kRate = 500, kSamples = 5000;
constexpr int kGreen = 6, kRed = 7;  // the overview's colours of N and of other labels

std::vector<int> Microvolts() {
  std::vector<int> uv(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    const double from = std::fmod(i / static_cast<double>(kRate), 1.0) - 0.5;
    uv[static_cast<std::size_t>(i)] = static_cast<int>(std::lround(1000 * std::exp(-from * from / 1e-4)));
  }
  return uv;
}

std::string Repeat(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

struct Fixture {
  fs::path root = scenario::TempDir("beats");
  Fixture() {
    fs::create_directories(root / "rec");
    fs::create_directories(root / "home");
    fs::create_directories(root / "panels");
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(root / "rec" / name, std::ios::binary) << bytes;
  }
};

// The record (the one file in rec/), its strip from 3.9 s (the 40th of its
// ten-second folder), the form as it stands; the cursor across 150 samples
// (to 4.77 s, by the V at 4.5 s), then a whole analysis and its report.
scenario::Run Analyse(const Fixture& f) {
  std::string keys = "{Down}{Enter}{Right}{Right}{Enter}{Right}{Right}{Enter}" + Repeat("{Right}", 41) + "{Enter}" +
                     Repeat("{Enter}", 8) + Repeat("{Space}", 150) + "N{Space}K";
  keys += Repeat("{Space}N{Space}K", 3) + Repeat("{Space}N{Space}K", 5) + "{Space}{Enter}{Esc}{Esc}";
  return scenario::RunHeadless({"--drive", "C=" + f.root.string(), "--home", (f.root / "home").string(), "--cwd",
                                (f.root / "rec").string(), "--clock", "1998-03-05 09:58:00", "--keys", keys,
                                "--overview", (f.root / "panels").string(), "--readout",
                                (f.root / "readout.jsonl").string(), "--results", (f.root / "results.json").string()},
                               "beats");
}

// The panel's label columns of one colour: runs of columns holding it.
int LabelColumns(const scenario::Indexed& png, int colour) {
  int runs = 0;
  bool before = false;
  for (int x = 0; x < png.width; ++x) {
    bool any = false;
    for (int y = 0; y < png.height && !any; ++y) any = png.At(x, y) == colour;
    runs += any && !before;
    before = any;
  }
  return runs;
}

// What a labelled record gives: the fifth beat's label (V) under the
// cursor, the strip's fifth and sixth (N) in the results, the ten labels on
// the panel. A record that does not classify its beats gives Q for both.
void ExpectLabelled(const Fixture& f, const std::string& what, std::string fifth = "V", std::string sixth = "N") {
  auto run = Analyse(f);
  ASSERT_EQ(run.exitCode, 0) << what << ": " << run.err;
  EXPECT_EQ(run.err, "") << what;
  std::ifstream in(f.root / "readout.jsonl");
  bool named = false;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["beat"].is_null()) continue;
    EXPECT_EQ(j["beat"], (nlohmann::json{{"label", fifth}, {"time_s", 4.5}})) << what << ": " << line;
    named = true;
  }
  EXPECT_TRUE(named) << what;
  auto results = nlohmann::json::parse(scenario::ReadFile(f.root / "results.json"));
  ASSERT_EQ(results["analyses"].size(), 1u) << what;
  // The strip from 3.9 s: the V at 4.5 s is its sample 1 + 0.6 x 172.5.
  EXPECT_EQ(results["analyses"][0]["beats"],
            (nlohmann::json{{{"label", fifth}, {"time_s", 4.5}, {"sample", 105}},
                            {{"label", sixth}, {"time_s", 5.5}, {"sample", 277}}}))
      << what;
  const scenario::Indexed png = scenario::ReadPng(f.root / "panels" / "overview-1.png");
  EXPECT_EQ(LabelColumns(png, kRed), sixth == "N" ? 1 : 10) << what;
  EXPECT_EQ(LabelColumns(png, kGreen), sixth == "N" ? 9 : 0) << what;
}

// A damaged annotation: one line naming the file, ending as for a damaged
// .atr file, and a panel without labels.
void ExpectUnlabelled(const Fixture& f, const std::string& file, const std::string& cause) {
  auto run = Analyse(f);
  ASSERT_EQ(run.exitCode, 0) << file << ": " << run.err;
  const std::string path = (f.root / "rec" / file).string();
  EXPECT_EQ(run.err, "velmor-headless: " + path + ": " + cause +
                         "; the record opens without its beat labels\n");
  auto results = nlohmann::json::parse(scenario::ReadFile(f.root / "results.json"));
  EXPECT_EQ(results["analyses"][0]["beats"], nlohmann::json::array()) << file;
  const scenario::Indexed png = scenario::ReadPng(f.root / "panels" / "overview-1.png");
  EXPECT_EQ(LabelColumns(png, kRed) + LabelColumns(png, kGreen), 0) << file;
}

// An aECG document of the record. Each beat is an annotation of the rhythm
// series, its time that of the QRS wave it holds (onset and offset 20 ms
// either side of the R), relative to the series' start; one beat gives its
// own time instead, as an absolute time; a wave annotation and a rhythm
// annotation beside them label no beat.
std::string Aecg(const std::string& fifth = "") {
  std::string digits;
  for (int v : Microvolts()) digits += std::to_string(v) + " ";
  std::string beats;
  auto roi = [](const std::string& kind, const std::string& low, const std::string& high, const std::string& unit) {
    return "<support><supportingROI><code code=\"ROIFS\"/><component><boundary><code code=\"" + kind +
           "\"/><value><low value=\"" + low + "\" unit=\"" + unit + "\"/><high value=\"" + high + "\" unit=\"" +
           unit + "\"/></value></boundary></component></supportingROI></support>";
  };
  for (int k = 0; k < 10; ++k) {
    std::string beat = "<component><annotation><code code=\"MDC_ECG_BEAT\"/><value code=\"" +
                       std::string(k == 4 ? "MDC_ECG_BEAT_V_P_C" : "MDC_ECG_BEAT_NORMAL") + "\"/>";
    if (k == 7) {
      beat += roi("TIME_ABSOLUTE", "20240305120007.500", "20240305120007.500", "");
    } else {
      beat += "<component><annotation><code code=\"MDC_ECG_WAVC\"/><value code=\"MDC_ECG_WAVC_PWAVE\"/>" +
              roi("TIME_RELATIVE", std::to_string(k * 1000 + 300), std::to_string(k * 1000 + 380), "ms") +
              "</annotation></component>";
      beat += "<component><annotation><code code=\"MDC_ECG_WAVC\"/><value code=\"MDC_ECG_WAVC_QRSWAVE\"/>" +
              roi("TIME_RELATIVE", std::to_string(k * 1000 + 480), std::to_string(k * 1000 + 520), "ms") +
              "</annotation></component>";
    }
    beats += (k == 4 && !fifth.empty() ? fifth : beat + "</annotation></component>\n");
  }
  return "<?xml version=\"1.0\"?>\n<AnnotatedECG xmlns=\"urn:hl7-org:v3\"><component><series>"
         "<component><sequenceSet><component><sequence><code code=\"TIME_ABSOLUTE\"/><value>"
         "<head value=\"20240305120000\"/><increment value=\"0.002\" unit=\"s\"/></value></sequence></component>"
         "<component><sequence><code code=\"MDC_ECG_LEAD_II\"/><value><origin value=\"0\" unit=\"uV\"/>"
         "<scale value=\"1\" unit=\"uV\"/><digits>" + digits + "</digits></value></sequence></component>"
         "</sequenceSet></component>\n<subjectOf><annotationSet>"
         "<component><annotation><code code=\"MDC_ECG_RHYTHM\"/><value code=\"MDC_ECG_RHY_SINUS\"/></annotation></component>\n" +
         beats + "</annotationSet></subjectOf></series></component></AnnotatedECG>\n";
}
// A general ECG waveform of the record, lead II at
// 1 uV a step, as dump2dcm reads it (dcmdump's form), with a waveform
// annotation for each beat: a code of the ECG nomenclature and a sample
// position (from 1), one beat at a time offset instead; beside them a P
// wave and a defibrillation spike, whose code DICOM's list of annotations
// shares with the unclassified heart beat, neither of them a beat.
std::string DicomDump(const Fixture& f, const std::string& fifth = "") {
  std::string raw;
  for (int v : Microvolts()) raw += std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
  std::ofstream(f.root / "samples.raw", std::ios::binary) << raw;
  auto code = [](const std::string& value, const std::string& meaning) {
    return "(0040,a043) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n"
           "(0008,0100) SH [" + value + "]\n(0008,0102) SH [MDC]\n(0008,0104) LO [" + meaning + "]\n"
           "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
  };
  auto item = [](const std::string& body) {
    return "(fffe,e000) na (Item with undefined length)\n" + body + "(fffe,e00d) na (ItemDelimitationItem)\n";
  };
  std::string notes = "(0040,b020) SQ (Sequence with undefined length)\n";
  notes += item(code("10:256", "P wave") + "(0040,a0b0) US 1\\1\n(0040,a130) CS [POINT]\n(0040,a132) UL 151\n");
  notes += item(code("10:8192", "Defibrillation spike") + "(0040,a130) CS [POINT]\n(0040,a132) UL 1101\n");
  for (int k = 0; k < 10; ++k) {
    std::string body = k == 4 ? code("10:8336", "Ventricular premature contraction beat")
                              : code("10:8208", "Normal beat (sinus beat, normal conduction)");
    body += "(0040,a0b0) US 1\\1\n(0040,a130) CS [POINT]\n";
    body += k == 7 ? "(0040,a138) DS [7.5]\n" : "(0040,a132) UL " + std::to_string(k * kRate + kRate / 2 + 1) + "\n";
    notes += item(k == 4 && !fifth.empty() ? fifth : body);
  }
  notes += "(fffe,e0dd) na (SequenceDelimitationItem)\n";
  return "(0002,0001) OB 00\\01\n(0002,0002) UI =GeneralECGWaveformStorage\n(0002,0003) UI [1.2.826.0.1.3680043.2.1]\n"
         "(0002,0010) UI =LittleEndianExplicit\n(0008,0016) UI =GeneralECGWaveformStorage\n"
         "(0008,0018) UI [1.2.826.0.1.3680043.2.1]\n(0008,0060) CS [ECG]\n(0010,0020) LO [P-1]\n" +
         notes +
         "(5400,0100) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n"
         "(003a,0004) CS [ORIGINAL]\n(003a,0005) US 1\n(003a,0010) UL 5000\n(003a,001a) DS [500]\n"
         "(003a,0200) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n"
         "(003a,0208) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n"
         "(0008,0100) SH [2:2]\n(0008,0102) SH [MDC]\n(0008,0104) LO [Lead II]\n"
         "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n"
         "(003a,0210) DS [1]\n(003a,0211) SQ (Sequence with undefined length)\n"
         "(fffe,e000) na (Item with undefined length)\n(0008,0100) SH [uV]\n(0008,0102) SH [UCUM]\n"
         "(0008,0104) LO [microvolt]\n(fffe,e00d) na (ItemDelimitationItem)\n"
         "(fffe,e0dd) na (SequenceDelimitationItem)\n(003a,0212) DS [1]\n(003a,0213) DS [0]\n(003a,021a) US 16\n"
         "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n"
         "(5400,1004) US 16\n(5400,1006) CS [SS]\n(5400,1010) OW =" + (f.root / "samples.raw").string() + "\n"
         "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
}

bool MakeDicom(const Fixture& f, const std::string& dump, const std::string& options = "") {
  std::ofstream(f.root / "rec.dump") << dump;
  const std::string cmd = "dump2dcm -q " + options + " " + scenario::Quote((f.root / "rec.dump").string()) + " " +
                          scenario::Quote((f.root / "rec" / "rec.dcm").string());
  return std::system(cmd.c_str()) == 0;
}
// An SCP-ECG record of the record, in microvolts, Huffman-coded second
// differences, with section 4 placing the ten QRS complexes: each of the
// reference beat's type 0 but the fifth, of type 1. `place` changes one
// complex's fiducial sample, `count` what section 4 says it holds.
std::string Scp(long long place = 0, int count = 10) {
  scp::Lead ii{2, {}};
  for (int v : Microvolts()) ii.values.push_back(v);
  scp::Coding coding;
  coding.nanovolts = 1000;
  scp::Record r = scp::Make({ii}, coding, scp::TextTag(2, "P-1") + scp::Tag(25, scp::Le(2024, 2) + "\x03\x05"));
  // The reference beat's length and fiducial, which nothing here subtracts.
  std::string qrs = scp::Le(600, 2) + scp::Le(150, 2) + scp::Le(static_cast<unsigned>(count), 2);
  for (int k = 0; k < 10; ++k) {
    const long long at = k == 4 && place ? place : kRate * k + kRate / 2 + 1;
    qrs += scp::Le(k == 4 ? 1 : 0, 2) + scp::Le(static_cast<std::uint64_t>(at - 40), 4) +
           scp::Le(static_cast<std::uint64_t>(at), 4) + scp::Le(static_cast<std::uint64_t>(at + 60), 4);
  }
  r.sections[4] = qrs;
  return r.Bytes();
}
}  // namespace

TEST(RecordBeats, AnScpRecordsQrsLocationsAreBeatsOfNoClass) {
  Fixture f;
  f.Write("rec.scp", Scp());
  ExpectLabelled(f, "SCP-ECG", "Q", "Q");
}

TEST(RecordBeats, ADamagedScpQrsSectionLeavesTheRecordUnlabelled) {
  const std::vector<std::tuple<long long, int, std::string>> cases = {
      {0, 11, "section 4 counts 11 QRS complexes but holds fewer"},
      {5001, 10, "section 4's QRS complex 5 lies at sample 5001, outside the rhythm's 1 to 5000"},
  };
  for (const auto& [place, count, cause] : cases) {
    Fixture f;
    f.Write("rec.scp", Scp(place, count));
    ExpectUnlabelled(f, "rec.scp", cause);
  }
}

TEST(RecordBeats, AnAecgDocumentsBeatAnnotations) {
  Fixture f;
  f.Write("rec.xml", Aecg());
  ExpectLabelled(f, "aECG");
}

TEST(RecordBeats, ADamagedAecgBeatAnnotationLeavesTheRecordUnlabelled) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<component><annotation><code code=\"MDC_ECG_BEAT\"/><value code=\"MDC_ECG_BEAT_V_P_C\"/>"
       "</annotation></component>\n",
       "has no time"},
      {"<component><annotation><code code=\"MDC_ECG_BEAT\"/><value code=\"MDC_ECG_BEAT_V_P_C\"/><support>"
       "<supportingROI><component><boundary><code code=\"TIME_RELATIVE\"/><value><low value=\"4.5e\" unit=\"s\"/>"
       "</value></boundary></component></supportingROI></support></annotation></component>\n",
       "has a time that is not one"},
      {"<component><annotation><code code=\"MDC_ECG_BEAT\"/><value code=\"MDC_ECG_BEAT_V_P_C\"/><support>"
       "<supportingROI><component><boundary><code code=\"TIME_RELATIVE\"/><value><low value=\"12\" unit=\"s\"/>"
       "</value></boundary></component></supportingROI></support></annotation></component>\n",
       "lies outside the rhythm series"},
  };
  for (const auto& [fifth, cause] : cases) {
    Fixture f;
    f.Write("rec.xml", Aecg(fifth));
    // The fifth beat's annotation is the document's line 8.
    ExpectUnlabelled(f, "rec.xml", "its beat annotation at line 8 " + cause);
  }
}

TEST(RecordBeats, ADicomWaveformsBeatAnnotations) {
  // Explicit VR as written, and implicit, where the reader must know each
  // annotation element's VR.
  for (const char* options : {"", "+ti"}) {
    Fixture f;
    ASSERT_TRUE(MakeDicom(f, DicomDump(f), options)) << options;
    ExpectLabelled(f, std::string("DICOM ") + options);
  }
}

TEST(RecordBeats, ADamagedDicomBeatAnnotationLeavesTheRecordUnlabelled) {
  const std::string v = "(0040,a043) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n"
                        "(0008,0100) SH [10:8336]\n(0008,0102) SH [MDC]\n(0008,0104) LO [Ventricular premature]\n"
                        "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {v + "(0040,a130) CS [POINT]\n", "has no sample position or time offset"},
      {v + "(0040,a132) UL 5001\n", "lies at sample 5001, outside its waveform's 5000"},
      {v + "(0040,a0b0) US 2\\1\n(0040,a132) UL 2251\n", "refers to waveform group 2, which the file lacks"},
  };
  for (const auto& [fifth, cause] : cases) {
    Fixture f;
    ASSERT_TRUE(MakeDicom(f, DicomDump(f, fifth)));
    // The fifth beat is the annotation sequence's seventh item.
    ExpectUnlabelled(f, "rec.dcm", "its waveform annotation 7 (a beat) " + cause);
  }
}
