// DICOM waveform ECGs into velmor-import: the files are made by DCMTK's own
// dump2dcm from a text dump written here, the samples held against the
// source resampled independently, the header fields read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/common/posix_files.h"
#include "host/records/record_folders.h"
#include "platform/cp866.h"
#include "platform/dos_names.h"
#include "scenario/import_run.h"
#include "scenario/strip_reference.h"

using importing::ReadCar;
using importing::RunImport;
using importing::Scratch;

namespace {
const std::filesystem::path kRecord100 = VELMOR_RECORD_100;

struct Channel {
  std::string code, meaning;
  double sensitivity = 5;
  std::string unit = "uV";
  double correction = 1, baseline = 0;
};

struct Group {
  std::string originality = "ORIGINAL", label;
  double rate = 500;
  std::vector<Channel> channels;
  std::vector<std::vector<int>> samples;  // one vector a channel
  int bits = 16;
  std::string interpretation = "SS";
  long long announced = -1;  // the number of samples said, when not the true one
  int dataBytesCut = 0;      // bytes left off the waveform data
};

// The data set as dump2dcm reads it (dcmdump's own form), each group's
// samples in a raw little-endian file beside it.
std::string Dump(const Scratch& s, const std::string& sop, const std::string& patient, const std::vector<Group>& groups) {
  std::string d = "(0002,0001) OB 00\\01\n(0002,0002) UI =" + sop + "\n(0002,0003) UI [1.2.826.0.1.3680043.2.1]\n" +
                  "(0002,0010) UI =LittleEndianExplicit\n(0008,0016) UI =" + sop +
                  "\n(0008,0018) UI [1.2.826.0.1.3680043.2.1]\n(0008,0060) CS [ECG]\n" + patient;
  if (groups.empty()) return d;
  d += "(5400,0100) SQ (Sequence with undefined length)\n";
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const Group& gr = groups[g];
    const std::size_t n = gr.samples.empty() ? 0 : gr.samples[0].size();
    d += "(fffe,e000) na (Item with undefined length)\n";
    d += "(003a,0004) CS [" + gr.originality + "]\n";
    d += "(003a,0005) US " + std::to_string(gr.channels.size()) + "\n";
    d += "(003a,0010) UL " + std::to_string(gr.announced >= 0 ? gr.announced : static_cast<long long>(n)) + "\n";
    d += "(003a,001a) DS [" + std::to_string(gr.rate) + "]\n";
    if (!gr.label.empty()) d += "(003a,0020) SH [" + gr.label + "]\n";
    d += "(003a,0200) SQ (Sequence with undefined length)\n";
    for (const Channel& c : gr.channels) {
      d += "(fffe,e000) na (Item with undefined length)\n";
      d += "(003a,0208) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n";
      d += "(0008,0100) SH [" + c.code + "]\n(0008,0102) SH [MDC]\n(0008,0104) LO [" + c.meaning + "]\n";
      d += "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
      d += "(003a,0210) DS [" + std::to_string(c.sensitivity) + "]\n";
      d += "(003a,0211) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n";
      d += "(0008,0100) SH [" + c.unit + "]\n(0008,0102) SH [UCUM]\n(0008,0104) LO [" + c.unit + "]\n";
      d += "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
      d += "(003a,0212) DS [" + std::to_string(c.correction) + "]\n";
      d += "(003a,0213) DS [" + std::to_string(c.baseline) + "]\n";
      d += "(003a,021a) US 16\n";
      d += "(fffe,e00d) na (ItemDelimitationItem)\n";
    }
    d += "(fffe,e0dd) na (SequenceDelimitationItem)\n";
    d += "(5400,1004) US " + std::to_string(gr.bits) + "\n";
    d += "(5400,1006) CS [" + gr.interpretation + "]\n";
    std::string raw;
    for (std::size_t i = 0; i < n; ++i)
      for (const auto& ch : gr.samples) {
        raw += static_cast<char>(ch[i] & 0xFF);
        raw += static_cast<char>((ch[i] >> 8) & 0xFF);
      }
    raw.resize(raw.size() - static_cast<std::size_t>(gr.dataBytesCut));
    std::string file = "group" + std::to_string(g + 1) + ".raw";
    s.Write(file, raw);
    d += "(5400,1010) OW =" + (s / file).string() + "\n";
    d += "(fffe,e00d) na (ItemDelimitationItem)\n";
  }
  d += "(fffe,e0dd) na (SequenceDelimitationItem)\n";
  return d;
}

// Runs dump2dcm; extra options choose, e.g., the transfer syntax.
void MakeDicom(const Scratch& s, const std::string& dump, const std::string& name, const std::string& options = "") {
  s.Write(name + ".dump", dump);
  std::string cmd = "dump2dcm -q " + options + " " + scenario::Quote((s / (name + ".dump")).string()) + " " +
                    scenario::Quote((s / name).string());
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

std::vector<double> Millivolts(const std::vector<int>& adc, double perStep, double zero) {
  std::vector<double> mv;
  for (int v : adc) mv.push_back((v - zero) * perStep);
  return mv;
}

const std::string kPatient =
    "(0008,002a) DT [20240305235958.5]\n(0008,0050) SH [1234/24]\n(0008,1050) PN [Petrova^Anna]\n"
    "(0010,0010) PN [Ivanov^Ivan^Ivanovich]\n(0010,0020) LO [P-77]\n(0010,0030) DA [19700306]\n(0010,0040) CS [M]\n";
}  // namespace

TEST(DicomImport, Record100AsGeneralEcgFollowsTheSourceWithinAPixel) {
  Scratch s;
  // The first minute of record 100, both leads, as DICOM's 16-bit samples:
  // 5 uV a step, the baseline at ADC 1024 given as -5120 uV.
  std::vector<int> mlii, v5;
  reference::Record100(kRecord100, 60 * 360, mlii, v5);
  ASSERT_EQ(mlii.size(), 21600u);
  Group g;
  g.rate = 360;
  g.channels = {{"2:1", "Lead II", 5, "uV", 1, -5120}, {"2:12", "Lead V5", 5, "uV", 1, -5120}};
  g.samples = {mlii, v5};
  MakeDicom(s, Dump(s, "GeneralECGWaveformStorage", kPatient, {g}), "rec100.dcm");
  std::filesystem::create_directory(s / "out");

  auto r = RunImport(s, {(s / "rec100.dcm").string(), "--list"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("1\tLead II\t360/s\t21600 samples\tuV"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2\tLead V5\t360/s\t21600 samples\tuV"), std::string::npos) << r.out;
  // The patient fields found, after the signals.
  EXPECT_NE(r.out.find("# name: Ivanov Ivan Ivanovich\n# sex: M\n# age: 53\n# record number: P-77\n"
                       "# doctor: Petrova Anna\n# start: 2024-03-05 23:59:58\n"),
            std::string::npos)
      << r.out;

  r = RunImport(s, {(s / "rec100.dcm").string(), "--all", "--scale", "60", "--out", (s / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto names = r.Names();
  ASSERT_EQ(names.size(), 34u);  // 60 s: 34 whole strips of 1.716 s
  const auto source = Millivolts(mlii, 1.0 / 200, 1024);
  for (std::size_t k = 0; k < names.size(); ++k)
    reference::ExpectStripFollows(ReadCar(s / "out" / names[k]), source, 360, static_cast<long long>(k) * 296, 60,
                                  names[k]);
  // V5 by its lead name.
  r = RunImport(s, {(s / "rec100.dcm").string(), "--signal", "V5", "--start", "30", "--scale", "60", "--out",
                    (s / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  reference::ExpectStripFollows(ReadCar(s / "out" / r.Names()[0]), Millivolts(v5, 1.0 / 200, 1024), 360,
                                std::llround(30 * 172.5), 60, "V5");

  // The header: acquired 23:59:58.5 on 5 March 2024, the Patient ID as
  // record number (not the examination's accession number, 1234/24), the
  // performing physician as doctor.
  auto first = ReadCar(s / "out" / names[0]).header, second = ReadCar(s / "out" / names[1]).header;
  EXPECT_EQ(first, (std::vector<std::string>{"05.03.2024", "23:59:58", "Ivanov Ivan Ivanovich", std::string("муж"_cp),
                                             "53", "P-77", "Petrova Anna"}));
  EXPECT_EQ(second[0], "06.03.2024");
  EXPECT_EQ(second[1], "00:00:00");
}

TEST(DicomImport, TwelveLeadWithCalibrationMedianBeatsAndCyrillicNames) {
  Scratch s;
  // Ten seconds at 500/s; lead II steps by 1 mV at 1 s. The sensitivity is
  // nominally 2.5 uV a step and corrected by 0.8 to 2 uV, the baseline
  // puts raw 0 at +3 mV: 1 mV is 500 steps. Other leads are flat.
  const char* leads[] = {"I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"};
  Group rhythm;
  for (const char* lead : leads) {
    rhythm.channels.push_back({"2:x", std::string("Lead ") + lead, 2.5, "uV", 0.8, 3750});
    std::vector<int> v(5000, -1500);
    if (std::string(lead) == "II")
      for (int i = 500; i < 5000; ++i) v[static_cast<std::size_t>(i)] = -1000;
    rhythm.samples.push_back(v);
  }
  // The median beats a cart adds, listed first: derived, one second long,
  // in millivolts.
  Group median = rhythm;
  median.originality = "DERIVED";
  median.label = "MEDIAN BEAT";
  for (auto& c : median.channels) c = {c.code, c.meaning, 0.005, "mV", 1, 0};
  for (auto& v : median.samples) v.assign(500, 0);
  // Patient texts in ISO 8859-5, DICOM's Cyrillic set, as the file's bytes.
  auto iso88595 = [](std::u32string_view text) {
    std::string out;
    for (char32_t c : text) out += static_cast<char>(c >= 0x401 && c <= 0x45F ? c - 0x360 : c);
    return out;
  };
  std::string patient = "(0008,0005) CS [ISO_IR 144]\n(0008,0022) DA [19980305]\n(0008,0032) TM [095800]\n"
                        "(0010,0010) PN [" + iso88595(U"Петрова^Анна^Сергеевна") + "]\n(0010,0020) LO [2230/98]\n"
                        "(0010,1010) AS [041Y]\n(0010,0040) CS [F]\n(0008,1070) PN [" + iso88595(U"Соколов^В.Н.") + "]\n";
  // Implicit VR, as many carts write: the reader must know each tag's VR.
  MakeDicom(s, Dump(s, "TwelveLeadECGWaveformStorage", patient, {median, rhythm}), "twelve.dcm", "+ti");

  auto r = RunImport(s, {(s / "twelve.dcm").string(), "--list"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("2\tLead II\t500/s\t5000 samples\tuV"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("14\tLead II (MEDIAN BEAT)\t500/s\t500 samples\tmV"), std::string::npos) << r.out;

  // As folders, each lead shows by its own short name (the chooser's 8.3
  // name, no alias); --signal takes them.
  PosixFiles posix;
  RecordFolders folders(posix, "test");
  std::vector<std::string> names;
  folders.EachEntry((s / "twelve.dcm").string(), [&](HostEntry&& e) {
    EXPECT_EQ(ShortName(e.name), e.name);
    names.push_back(e.name);
  });
  // (The median beats, a second long, make no strip.)
  EXPECT_EQ(names, (std::vector<std::string>{"I", "II", "III", "AVR", "AVL", "AVF", "V1", "V2", "V3", "V4", "V5", "V6"}));
  std::filesystem::create_directory(s / "avf");
  r = RunImport(s, {(s / "twelve.dcm").string(), "--signal", "AVF", "--start", "0.2", "--scale", "60", "--out",
                    (s / "avf").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto avf = ReadCar(s / "avf" / r.Names().at(0));
  EXPECT_EQ(std::count(avf.samples.begin(), avf.samples.end() - 1, avf.samples[0]), 296) << "flat, not lead II's step";

  // The default is lead II of the rhythm: from 0.2 s, 0.8 s at 0 mV and
  // 0.9 s at 1 mV, the median on row 128 and 0 mV 60 pixels lower.
  r = RunImport(s, {(s / "twelve.dcm").string(), "--start", "0.2", "--scale", "60", "--out", s.root.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.Names(), std::vector<std::string>{"TWEL_001.CAR"});
  auto car = ReadCar(s / "TWEL_001.CAR");
  for (int i = 0; i < 60; ++i) EXPECT_EQ(car.samples[static_cast<std::size_t>(i)], 188) << i;
  for (int i = 236; i < 296; ++i) EXPECT_EQ(car.samples[static_cast<std::size_t>(i)], 128) << i;
  EXPECT_EQ(car.header, (std::vector<std::string>{"05.03.1998", "09:58:00", std::string("Петрова Анна Сергеевна"_cp),
                                                  std::string("жен"_cp), "41", "2230/98",
                                                  std::string("Соколов В.Н."_cp)}));
}

// A patient name that is not UTF-8 though the set says ISO_IR 192, and
// bidirectional controls (U+202E turns the rest of a terminal's line
// around) in the name and a lead's label: --list writes each as an escape.
TEST(DicomImport, NamesThatAreNotUtf8OrTurnTheLineAreListedEscaped) {
  Scratch s;
  Group g;
  g.channels.push_back({"2:x", "Lead II\xE2\x80\xAE", 5, "uV", 1, 0});
  g.samples.push_back(std::vector<int>(5000, 0));
  const std::string patient = "(0008,0005) CS [ISO_IR 192]\n(0010,0010) PN [Iv\xFF\xFE" "an^\xE2\x80\xAE" "evil]\n"
                              "(0010,0020) LO [77]\n";
  MakeDicom(s, Dump(s, "TwelveLeadECGWaveformStorage", patient, {g}), "bidi.dcm");
  auto r = RunImport(s, {(s / "bidi.dcm").string(), "--list"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("1\tLead II\\u202E\t500/s"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\\u202E" "evil"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\\xFF\\xFE"), std::string::npos) << r.out;
  for (const char* raw : {"\xFF", "\xFE", "\xE2\x80\xAE"}) EXPECT_EQ(r.out.find(raw), std::string::npos) << r.out;
}

TEST(DicomImport, BadFilesGiveOneLineExit2AndNoFile) {
  Scratch s;
  std::filesystem::create_directory(s / "out");
  Group g;
  g.channels = {{"2:2", "Lead II"}};
  g.samples = {std::vector<int>(2000, 0)};
  auto variant = [&](const std::string& name, auto change, const std::string& sop = "TwelveLeadECGWaveformStorage") {
    Group v = g;
    change(v);
    MakeDicom(s, Dump(s, sop, kPatient, {v}), name);
  };
  variant("good.dcm", [](Group&) {});
  MakeDicom(s, Dump(s, "TwelveLeadECGWaveformStorage", kPatient, {}), "nowave.dcm");
  variant("sb.dcm", [](Group& v) { v.interpretation = "SB"; });
  variant("us.dcm", [](Group& v) { v.interpretation = "US"; });
  variant("bits8.dcm", [](Group& v) { v.bits = 8; });
  variant("count.dcm", [](Group& v) { v.announced = 2001; });
  variant("short.dcm", [](Group& v) { v.dataBytesCut = 2; });
  variant("ct.dcm", [](Group&) {}, "CTImageStorage");
  variant("huge.dcm", [](Group& v) { v.channels[0].sensitivity = 1e300; });
  // A deflated data set whose private element inflates a thousandfold.
  s.Write("zeros.raw", std::string(20 << 20, '\0'));
  MakeDicom(s, Dump(s, "TwelveLeadECGWaveformStorage", kPatient + "(0009,0010) LO [VELMOR]\n(0009,1010) OB =" +
                                                           (s / "zeros.raw").string() + "\n", {g}),
            "bomb.dcm", "+td");
  MakeDicom(s, Dump(s, "TwelveLeadECGWaveformStorage", kPatient, {g}), "deflated.dcm", "+td");
  EXPECT_EQ(RunImport(s, {(s / "deflated.dcm").string(), "--list"}).exitCode, 0);
  std::string good = scenario::ReadFile(s / "good.dcm");
  s.Write("cut.dcm", good.substr(0, good.size() - 1000));
  struct Case {
    const char* file;
    const char* says;
  } cases[] = {
      {"nowave.dcm", "no waveform sequence"},
      {"sb.dcm", "sample interpretation \"SB\""},
      {"us.dcm", "sample interpretation \"US\""},
      {"bits8.dcm", "8 bits allocated"},
      {"count.dcm", "bytes of waveform data"},
      {"short.dcm", "bytes of waveform data"},
      {"ct.dcm", "not an ECG"},
      {"huge.dcm", "sensitivity"},
      {"cut.dcm", "not a readable DICOM file"},
      {"bomb.dcm", "its deflated data set inflates to more than 16 MB"},
  };
  for (const auto& c : cases) {
    const std::string path = (s / c.file).string();
    auto r = RunImport(s, {path, "--out", (s / "out").string()});
    EXPECT_EQ(r.exitCode, 2) << c.file << ": " << r.err;
    EXPECT_NE(r.err.find(path + ": "), std::string::npos) << c.file << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.file << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.file << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.file;
    EXPECT_TRUE(s.Files("out").empty()) << c.file;
  }
  // The good file imports, so each case above failed for its own reason.
  EXPECT_EQ(RunImport(s, {(s / "good.dcm").string(), "--out", (s / "out").string()}).exitCode, 0);
}
