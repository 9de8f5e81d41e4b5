// BDF (EDF's 24-bit kin) into velmor-import: BDF+ files written by EDFlib's
// own writer, and plain BDF by biosig-tools' save2gdf, each strip held
// against the source resampled independently, the header fields read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "scenario/import_run.h"
#include "scenario/strip_reference.h"

using importing::ReadCar;
using importing::RunImport;
using importing::Scratch;

namespace {
const std::filesystem::path kRecord100 = VELMOR_RECORD_100;
constexpr const char* kSave2gdf = "/usr/bin/save2gdf";

// One digital step is 1 nV: record 100's samples (5 uV a unit) become
// values far past what 16 bits hold, so only a true 24-bit reading
// brings them back.
constexpr int kNanovoltsPerUnit = 5000;

std::vector<int> Nanovolts(const std::vector<int>& adc) {
  std::vector<int> v;
  for (int a : adc) v.push_back((a - 1024) * kNanovoltsPerUnit);
  return v;
}

std::vector<double> Millivolts(const std::vector<int>& adc) {
  std::vector<double> v;
  for (int a : adc) v.push_back((a - 1024) / 200.0);
  return v;
}

// Record 100's first minute, both leads, as a BDF+ file through EDFlib,
// with a patient and a start.
void WriteBdf(const std::filesystem::path& path, const std::vector<int>& mlii, const std::vector<int>& v5) {
  int h = edfopen_file_writeonly(path.c_str(), EDFLIB_FILETYPE_BDFPLUS, 2);
  ASSERT_GE(h, 0);
  const char* labels[] = {"ECG MLII", "ECG V5"};
  for (int k = 0; k < 2; ++k) {
    edf_set_samplefrequency(h, k, 360);
    edf_set_digital_maximum(h, k, 8388607);
    edf_set_digital_minimum(h, k, -8388608);
    edf_set_physical_maximum(h, k, 8388.607);
    edf_set_physical_minimum(h, k, -8388.608);
    edf_set_physical_dimension(h, k, "uV");
    edf_set_label(h, k, labels[k]);
  }
  edf_set_startdatetime(h, 2024, 3, 5, 23, 59, 58);
  edf_set_patientname(h, "Ivanov Ivan");
  edf_set_gender(h, 0);
  edf_set_birthdate(h, 1970, 3, 6);
  edf_set_patientcode(h, "1234/24");
  edf_set_technician(h, "Petrova A.S.");
  const std::vector<int> leads[] = {Nanovolts(mlii), Nanovolts(v5)};
  for (std::size_t second = 0; second * 360 < mlii.size(); ++second)
    for (const auto& lead : leads) {
      std::vector<int> chunk(lead.begin() + static_cast<std::ptrdiff_t>(second * 360),
                             lead.begin() + static_cast<std::ptrdiff_t>(second * 360 + 360));
      ASSERT_EQ(edfwrite_digital_samples(h, chunk.data()), 0);
    }
  ASSERT_EQ(edfclose_file(h), 0);
}
}  // namespace

TEST(BdfImport, Record100FromEdflibAndSave2gdfFollowsTheSourceWithinAPixel) {
  Scratch s;
  std::vector<int> mlii, v5;
  reference::Record100(kRecord100, 60 * 360, mlii, v5);
  ASSERT_EQ(mlii.size(), 21600u);
  WriteBdf(s / "rec100.bdf", mlii, v5);

  auto r = RunImport(s, {(s / "rec100.bdf").string(), "--list"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("1\tECG MLII\t360/s\t21600 samples\tuV"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2\tECG V5\t360/s\t21600 samples\tuV"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("# name: Ivanov Ivan\n# sex: F\n# age: 53\n# record number: 1234/24\n"
                       "# doctor: Petrova A.S.\n# start: 2024-03-05 23:59:58\n"),
            std::string::npos)
      << r.out;

  std::filesystem::create_directory(s / "out");
  r = RunImport(s, {(s / "rec100.bdf").string(), "--all", "--scale", "60", "--out", (s / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto names = r.Names();
  ASSERT_EQ(names.size(), 34u);
  const auto source = Millivolts(mlii);
  for (std::size_t k = 0; k < names.size(); ++k)
    reference::ExpectStripFollows(ReadCar(s / "out" / names[k]), source, 360, static_cast<long long>(k) * 296, 60,
                                  names[k]);
  // Started 23:59:58 on 5 March 2024; born 6 March 1970, so 53 that day.
  EXPECT_EQ(ReadCar(s / "out" / names[0]).header,
            (std::vector<std::string>{"05.03.2024", "23:59:58", "Ivanov Ivan", std::string("жен"_cp), "53", "1234/24",
                                      "Petrova A.S."}));

  // V5 by its lead name, half a minute in.
  r = RunImport(s, {(s / "rec100.bdf").string(), "--signal", "V5", "--start", "30", "--scale", "60", "--out",
                    (s / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  reference::ExpectStripFollows(ReadCar(s / "out" / r.Names()[0]), Millivolts(v5), 360, 30 * 172.5, 60,
                                "V5");

  // Plain BDF from another writer. save2gdf writes one sample a data
  // record, whose duration its 8-character field can only give as 0.002778 s:
  // the file says 359.971 samples a second, and is held to what it says.
  if (!std::filesystem::exists(kSave2gdf)) GTEST_SKIP() << "biosig-tools' save2gdf is not installed";
  std::string cmd = std::string("timeout 60 ") + kSave2gdf + " -n -f=BDF " +
                    scenario::Quote((s / "rec100.bdf").string()) + " " + scenario::Quote((s / "plain.bdf").string()) +
                    " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  ASSERT_EQ(scenario::ReadFile(s / "plain.bdf").substr(0, 8), "\xff" "BIOSEMI");
  r = RunImport(s, {(s / "plain.bdf").string(), "--list"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("1\tECG MLII\t359.971/s\t21600 samples\tuV"), std::string::npos) << r.out;
  std::filesystem::create_directory(s / "plain");
  r = RunImport(s, {(s / "plain.bdf").string(), "--start", "50", "--count", "5", "--scale", "60", "--out",
                    (s / "plain").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  names = r.Names();
  ASSERT_EQ(names.size(), 5u);
  for (std::size_t k = 0; k < names.size(); ++k)
    reference::ExpectStripFollows(ReadCar(s / "plain" / names[k]), source, 1 / 0.002778,
                                  std::llround(50 * 172.5) + static_cast<long long>(k) * 296, 60, "plain " + names[k]);
  // The start from the header (save2gdf writes it a second early); its
  // free texts are its own, not EDF+'s subfields, and stay as written.
  const auto header = ReadCar(s / "plain" / names[0]).header;
  EXPECT_EQ(header[0], "06.03.2024");
  EXPECT_EQ(header[1], "00:00:47");
}

TEST(BdfImport, DamagedFilesGiveOneLineExit2AndNoFile) {
  Scratch s;
  std::vector<int> mlii, v5;
  reference::Record100(kRecord100, 10 * 360, mlii, v5);
  WriteBdf(s / "good.bdf", mlii, v5);
  const std::string good = scenario::ReadFile(s / "good.bdf");
  // Cut short; one data record more than the file holds; a count of
  // signals the header's size does not match.
  s.Write("cut.bdf", good.substr(0, good.size() - 100));
  s.Write("records.bdf", std::string(good).replace(236, 8, "11      "));
  s.Write("signals.bdf", std::string(good).replace(252, 4, "2   "));
  std::filesystem::create_directory(s / "out");
  for (const char* file : {"cut.bdf", "records.bdf", "signals.bdf"}) {
    const std::string path = (s / file).string();
    auto r = RunImport(s, {path, "--out", (s / "out").string()});
    EXPECT_EQ(r.exitCode, 2) << file << ": " << r.err;
    EXPECT_EQ(r.err.rfind("velmor-import: " + path + ": ", 0), 0u) << file << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << file << ": " << r.err;
    EXPECT_TRUE(s.Files("out").empty()) << file;
  }
  EXPECT_EQ(RunImport(s, {(s / "good.bdf").string(), "--out", (s / "out").string()}).exitCode, 0);
}
