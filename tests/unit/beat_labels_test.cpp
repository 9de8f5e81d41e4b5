// The reader of MIT-format beat annotations: the format's pseudo-annotations
// case by case, damaged files, and record 100's own labels held against its
// signal and the database's published beat counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "formats/beat_labels.h"
#include "formats/record_files.h"

namespace {
// One annotation word: code in the top 6 bits, the time step or the
// pseudo-annotation's value in the low 10, low byte first.
void Put(std::vector<std::uint8_t>& b, int code, int value) {
  const unsigned w = static_cast<unsigned>(code) << 10 | static_cast<unsigned>(value);
  b.push_back(static_cast<std::uint8_t>(w & 0xFF));
  b.push_back(static_cast<std::uint8_t>(w >> 8));
}
void PutSkip(std::vector<std::uint8_t>& b, std::int32_t skip) {
  Put(b, 59, 0);
  const auto u = static_cast<std::uint32_t>(skip);
  for (unsigned half : {u >> 16, u & 0xFFFF}) {
    b.push_back(static_cast<std::uint8_t>(half & 0xFF));
    b.push_back(static_cast<std::uint8_t>(half >> 8));
  }
}
void PutAux(std::vector<std::uint8_t>& b, std::string_view text) {
  Put(b, 63, static_cast<int>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  if (text.size() % 2) b.push_back(0);
}
}  // namespace

TEST(MitAnnotations, PseudoAnnotationsShapeTimesAndMarkNoBeats) {
  std::vector<std::uint8_t> b;
  Put(b, 28, 18);  // a rhythm change "+" at 18, with its text
  PutAux(b, "(N");
  Put(b, 1, 59);  // N at 77
  Put(b, 60, 3);  // NUM, SUB and CHN change fields, not the time
  Put(b, 61, 1);
  Put(b, 62, 1);
  Put(b, 5, 293);  // V at 370
  PutSkip(b, 100000);
  Put(b, 8, 30);   // A at 370 + 100000 + 30
  Put(b, 14, 10);  // noise "~": no beat
  Put(b, 41, 1);   // R-on-T "r" at 100411
  Put(b, 0, 0);
  std::vector<BeatLabel> beats;
  std::string error;
  ASSERT_TRUE(ReadMitAnnotations(b, 360, beats, error)) << error;
  const std::vector<BeatLabel> want = {
      {77 / 360.0, 'N'}, {370 / 360.0, 'V'}, {100400 / 360.0, 'A'}, {100411 / 360.0, 'r'}};
  EXPECT_EQ(beats, want);

  // A file stating its own time resolution counts in it.
  std::vector<std::uint8_t> r;
  Put(r, 22, 0);
  PutAux(r, "## time resolution: 1000");
  Put(r, 1, 500);
  std::vector<BeatLabel> fine;
  ASSERT_TRUE(ReadMitAnnotations(r, 360, fine, error)) << error;
  ASSERT_EQ(fine.size(), 1u);
  EXPECT_DOUBLE_EQ(fine[0].seconds, 0.5);

  // The lookups the readout and the results use.
  EXPECT_EQ(BeatsWithin(beats, 1.0, 100400 / 360.0).size(), 1u);  // from included, to not
  ASSERT_NE(BeatNear(beats, 1.1, 0.15), nullptr);
  EXPECT_EQ(BeatNear(beats, 1.1, 0.15)->label, 'V');
  EXPECT_EQ(BeatNear(beats, 1.5, 0.15), nullptr);
}

TEST(MitAnnotations, DamagedFilesAreRefusedWithoutLabels) {
  auto with = [](auto build) {
    std::vector<std::uint8_t> b;
    Put(b, 1, 10);
    build(b);
    return b;
  };
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* error;
  } cases[] = {
      {"an odd byte at the end", with([](auto& b) { b.push_back(1); }), "breaks off"},
      {"a skip without its interval", with([](auto& b) { Put(b, 59, 0); b.push_back(0); }), "breaks off"},
      {"text longer than the file", with([](auto& b) { Put(b, 63, 200); }), "breaks off"},
      {"words after the end mark", with([](auto& b) { Put(b, 0, 0); Put(b, 1, 5); }), "after its end"},
      {"a skip before the start", with([](auto& b) { PutSkip(b, -1000); }), "before the record's start"},
  };
  for (const auto& c : cases) {
    std::vector<BeatLabel> beats = {{1, 'N'}};
    std::string error;
    EXPECT_FALSE(ReadMitAnnotations(c.bytes, 360, beats, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(beats.empty()) << c.what;
  }
  // A file may end without its end mark.
  std::vector<BeatLabel> beats;
  std::string error;
  EXPECT_TRUE(ReadMitAnnotations(with([](auto&) {}), 360, beats, error)) << error;
  EXPECT_EQ(beats.size(), 1u);
}

// Record 100's labels: the database's count of each kind of beat (2239
// normal, 33 atrial premature, 1 ventricular premature), and each label on
// an R wave of the signal, which the reader never sees.
TEST(MitAnnotations, Record100sLabelsLieOnItsBeats) {
  EcgRecord record;
  std::string error;
  ASSERT_TRUE(OpenWfdbRecord(VELMOR_RECORD_100, record, error)) << error;
  ASSERT_TRUE(record.beats);
  std::vector<BeatLabel> beats;
  ASSERT_TRUE(record.beats(beats, error)) << error;
  std::map<char, int> count;
  for (const BeatLabel& b : beats) ++count[b.label];
  EXPECT_EQ(count, (std::map<char, int>{{'A', 33}, {'N', 2239}, {'V', 1}}));
  EXPECT_DOUBLE_EQ(beats.front().seconds, 77 / 360.0);
  EXPECT_TRUE(std::is_sorted(beats.begin(), beats.end(), [](auto& a, auto& b) { return a.seconds < b.seconds; }));

  std::vector<double> mlii(static_cast<std::size_t>(record.signals[0].length));
  ASSERT_TRUE(record.read(0, 0, mlii, error)) << error;
  int onPeak = 0;
  for (const BeatLabel& b : beats) {
    // The largest excursion within 0.1 s either side lies within 30 ms of the label.
    const long at = std::lround(b.seconds * 360);
    const long lo = std::max(0L, at - 36), hi = std::min(static_cast<long>(mlii.size()) - 1, at + 36);
    std::vector<double> around(mlii.begin() + lo, mlii.begin() + hi + 1);
    std::vector<double> sorted = around;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const auto peak = std::max_element(around.begin(), around.end(),
                                       [&](double x, double y) { return std::abs(x - median) < std::abs(y - median); });
    if (std::abs(lo + (peak - around.begin()) - at) <= 11) ++onPeak;
  }
  EXPECT_GE(onPeak, static_cast<int>(beats.size()) * 99 / 100) << onPeak << " of " << beats.size();
}

// The nomenclature's beat classes as MIT letters: a class only where the
// code plainly names the MIT one, Q for a beat of another or no class, none
// for what is not a beat; by name (aECG) and by number (DICOM) alike.
TEST(MdcBeats, ClassesBecomeMitLettersOnlyWhereTheyAreTheSame) {
  const struct {
    const char* name;
    unsigned code;
    char letter;
  } cases[] = {
      {"MDC_ECG_BEAT_NORMAL", 8208, 'N'},      {"MDC_ECG_BEAT_V_P_C", 8336, 'V'},
      {"MDC_ECG_BEAT_ATR_P_C", 8272, 'A'},     {"MDC_ECG_BEAT_SV_P_C", 8256, 'S'},
      {"MDC_ECG_BEAT_ATR_P_C_ABERR", 8304, 'a'}, {"MDC_ECG_BEAT_V_P_C_RonT", 8368, 'r'},
      {"MDC_ECG_BEAT_LBB_BLK_COMP", 8464, 'L'}, {"MDC_ECG_BEAT_PACED", 8704, '/'},
      {"MDC_ECG_BEAT_PACED_FUS", 8720, 'f'},   {"MDC_ECG_BEAT_V_ESC", 8432, 'E'},
      // Beats the MIT letters have no class for, or with no class at all.
      {"MDC_ECG_BEAT", 8192, 'Q'},             {"MDC_ECG_BEAT_ABNORMAL", 8224, 'Q'},
      {"MDC_ECG_BEAT_DOMINANT", 8240, 'Q'},    {"MDC_ECG_BEAT_LBB_BLK_INCOMP", 8480, 'Q'},
      {"MDC_ECG_BEAT_UNKNOWN", 8736, 'Q'},     {"MDC_ECG_BEAT_PACED_V", 8705, 'Q'},
      // No QRS: a P wave not conducted.
      {"MDC_ECG_BEAT_ATR_PWAVE_BLK", 8320, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MdcBeatMnemonic(c.name), c.letter) << c.name;
    EXPECT_EQ(MdcBeatMnemonic(10, c.code), c.letter) << c.code;
  }
  // Not beats: waves, another family's name, codes beside the beats' or in
  // another partition.
  for (const char* name : {"MDC_ECG_WAVC_QRSWAVE", "MDC_ECG_BEATING", "MDC_ECG_RHY_SINUS", ""})
    EXPECT_EQ(MdcBeatMnemonic(name), 0) << name;
  EXPECT_EQ(MdcBeatMnemonic(10, 8191), 0);
  EXPECT_EQ(MdcBeatMnemonic(10, 8768), 0);
  EXPECT_EQ(MdcBeatMnemonic(10, 256), 0);
  EXPECT_EQ(MdcBeatMnemonic(2, 8208), 0);
}
