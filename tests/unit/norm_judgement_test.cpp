// Norms judged with their sign and QTc by sex: the table of cases a
// clinician would check, the values that are not judged, and the sex field.
#include <gtest/gtest.h>

#include <string>

#include "host/readout/norm_judgement.h"
#include "measure/number_text.h"
#include "platform/cp866.h"

namespace {
// Builds a finished measurement, changes a figure or spoils a mark, and checks what JudgeNorms
// makes of it: outside or within, the reason in English and Russian, or no judgement at all.
// Strip::Made turns pixels and units into the stored seconds, millivolts and texts, with 345
// pixels to a second; a test that needs a bad mark or sample alters the result before judging it.
// Of lets the tables pick intervals, waves, pulse and QTc through one enum. The last test covers
// the reading of the sex field alone.
constexpr double kPixelsPerSecond = 345.0;

// A finished analysis of a flat strip at 40 px/mV, every value marked on
// samples 10 and 20 and stored as the measuring screens store it. The
// defaults are those of a normal strip (0.18, 0.08, 0.36, 0.84 s; 0.15,
// -0.10, 1.20, -0.30, 0.30 mV).
struct Strip {
  std::array<int, kDurations> pixels = {62, 28, 124, 290};
  std::array<int, kAmplitudes> units = {6, -4, 48, -12, 12};
  int scale = 40;
  Measurement Made() const {
    Measurement m;
    for (int i = 1; i <= 296; ++i) m.trace.s[static_cast<std::size_t>(i)] = 128;
    // Slot 297 holds the scale, not a sample, so the loop above stops at 296. AmplitudeScale gets
    // the same number, and the two agree whatever scale a test sets.
    m.trace.s[297] = m.AmplitudeScale = static_cast<std::int16_t>(scale);
    MarkPair p;
    p.taken = true;
    p.first = {40, 278, 10};
    p.second = {60, 278, 20};
    for (std::size_t i = 0; i < kDurations; ++i) {
      m.DurationMarks[i] = p;
      m.values.DurationPixels[i] = static_cast<std::int16_t>(pixels[i]);
      // The 0.001 is part of the stored value and the text is made after it: 35 pixels give 0.1014
      // + 0.001 = 0.1024, shown as 0.10.
      m.values.DurationSeconds[i] = pixels[i] / kPixelsPerSecond + 0.001;
      m.values.DurationText[i] = TwoDecimalText(m.values.DurationSeconds[i]);
    }
    for (std::size_t i = 0; i < kAmplitudes; ++i) {
      m.AmplitudeMarks[i] = p;
      m.values.AmplitudeDelta[i] = static_cast<std::int16_t>(units[i]);
      // A scale of 0 must not be divided by: the value is then stored as 0 and its text is
      // kNoValueText.
      m.values.AmplitudeMillivolts[i] = scale ? static_cast<double>(units[i]) / scale + 0.001 : 0;
      m.values.AmplitudeText[i] = scale ? TwoDecimalText(m.values.AmplitudeMillivolts[i]) : std::string(kNoValueText);
    }
    return m;
  }
};

// The order matters: PQ to RR are used directly as indexes of the durations, P to T less P as
// indexes of the amplitudes, and Of tells the groups apart by comparing with RR and T.
enum Which { PQ, QRS, QT, RR, P, Q, R, S, T, Pulse, Qtc };
// Returns a reference into j, so the judgements must be kept in a variable for as long as the
// result is used.
const NormJudgement& Of(const NormJudgements& j, Which w) {
  if (w <= RR) return j.intervals[static_cast<std::size_t>(w)];
  if (w <= T) return j.waves[static_cast<std::size_t>(w - P)];
  return w == Pulse ? j.pulse : j.qtc;
}
}  // namespace

TEST(NormJudgement, ANormalStripIsWithinEveryNorm) {
  const NormJudgements j = JudgeNorms(Strip{}.Made(), PatientSex::Male);
  EXPECT_FALSE(j.AnyOutside());
  for (int w = PQ; w <= Qtc; ++w) {
    // outside is an optional, so it is compared with false: an empty one, meaning not judged,
    // fails here too.
    EXPECT_EQ(Of(j, static_cast<Which>(w)).outside, false) << w << ": " << Of(j, static_cast<Which>(w)).why;
    EXPECT_NE(Of(j, static_cast<Which>(w)).why.find("within"), std::string::npos) << Of(j, static_cast<Which>(w)).why;
  }
  // Bazett from the bare pixels: 124 / 345 = 0.3594 s over the root of 290 / 345 = 0.8406 s gives
  // 392.0 ms. With the stored 0.001 added to both it would be 392.9 and miss the tolerance.
  EXPECT_NEAR(*j.qtcMs, 392.0, 0.1);
}

TEST(NormJudgement, EachValueIsJudgedWithItsSignAsItIsShown) {
  struct Case {
    const char* what;
    Which value;
    int figure;  // pixels or units, in place of the normal one
    bool outside;
    const char* why;    // the start of the English reason
    const char* whyRu;  // the start of the Russian one
  };
  // Several limits are tried from both sides, on the rounded figure: an S of -24 units is -0.599,
  // shown -0.60 and within, while -25 is -0.624, shown -0.62 and outside.
  const Case cases[] = {
      {"an inverted T of -0.30 mV", T, -12, true, "inverted", "инвертирован"},
      {"a T of 0.03 mV", T, 1, true, "below 0.20 mV", "ниже 0,2 мВ"},
      {"a T of 0.65 mV", T, 26, true, "above 0.60 mV", "выше 0,6 мВ"},
      {"an inverted P", P, -2, true, "inverted", "инвертирован"},
      {"no P at all: 0.00", P, 0, true, "zero", "отсутствует"},
      {"an R of -1.55 mV", R, -62, true, "negative", "отрицателен"},
      {"an R of 2.20 mV", R, 88, true, "above 2.00 mV", "выше 2,0 мВ"},
      {"a positive Q", Q, 2, true, "positive", "положителен"},
      {"a Q of -0.32, deeper than 1.20 / 4", Q, -13, true, "deeper than a quarter of R", "глубже 1/4 R"},
      {"a Q of -0.30, a quarter of R", Q, -12, false, "within", "в норме"},
      {"no Q at all", Q, 0, false, "within", "в норме"},
      {"an S of -0.60, at its limit", S, -24, false, "within", "в норме"},
      {"a deep S of -0.62", S, -25, true, "deeper than 0.60 mV", "глубже 0,6 мВ"},
      {"a positive S", S, 2, true, "positive", "положителен"},
      {"a QRS of 35 px, shown 0.10", QRS, 35, false, "within up to 0.10 s", "в норме"},
      {"a wide QRS of 0.14 s", QRS, 48, true, "wider than 0.10 s", "шире 0,1 с"},
      {"a P-Q of 69 px, shown 0.20", PQ, 69, false, "within", "в норме"},
      {"a P-Q of 0.21 s", PQ, 72, true, "longer than 0.20 s", "длиннее 0,2 с"},
      {"a pulse of 39.9, shown 40", Pulse, 518, false, "within 40-80", "в норме"},
      {"a pulse of 39", Pulse, 530, true, "below 40", "реже 40"},
      {"a pulse of 80.1, shown 80", Pulse, 258, false, "within", "в норме"},
      {"a pulse of 81", Pulse, 255, true, "above 80", "чаще 80"},
      {"an R-R of pulse 81, by its pulse", RR, 255, true, "pulse 81 a minute: above 80", "пульс 81"},
      {"a long Q-T: QTc 569 ms", QT, 180, true, "QTc 569.1 ms (Bazett) is prolonged", "QTc 569.1 мс удлинён"},
      {"a short Q-T: QTc 388.9 ms", Qtc, 123, true, "QTc 388.9 ms (Bazett) is short", "QTc 388.9 мс укорочен"},
  };
  for (const Case& c : cases) {
    Strip s;
    // Pulse and QTc have no stored figure of their own: a pulse case sets the R-R it is counted
    // from, a QTc case sets the Q-T and leaves R-R at 290 pixels.
    if (c.value == Pulse) s.pixels[RR] = c.figure;
    else if (c.value <= RR || c.value == Qtc) s.pixels[c.value == Qtc ? QT : c.value] = c.figure;
    else s.units[static_cast<std::size_t>(c.value - P)] = c.figure;
    const NormJudgements j = JudgeNorms(s.Made(), PatientSex::Male);
    const NormJudgement& n = Of(j, c.value);
    EXPECT_EQ(n.outside, c.outside) << c.what << ": " << n.why;
    EXPECT_EQ(n.why.rfind(c.why, 0), 0u) << c.what << ": " << n.why;
    EXPECT_EQ(n.whyRu.rfind(c.whyRu, 0), 0u) << c.what << ": " << n.whyRu;
    // Nothing is asked of AnyOutside for a value within its norm, as the changed figure can push
    // another one out: an R-R of 518 pixels brings QTc down to about 293 ms.
    if (c.outside) {
      EXPECT_TRUE(j.AnyOutside()) << c.what;
    }
  }
}

TEST(NormJudgement, QtcIsProlongedFrom450MsForMenAnd460ForWomen) {
  struct Case {
    int qtPixels;  // with an R-R of exactly one second
    PatientSex sex;
    bool outside;
  };
  const Case cases[] = {
      {157, PatientSex::Male, true},     // 455 ms
      {157, PatientSex::Female, false},
      {157, PatientSex::Unknown, true},  // an unknown sex takes the men's limit
      {160, PatientSex::Female, true},   // 464 ms
      {155, PatientSex::Male, false},    // 449 ms
  };
  for (const Case& c : cases) {
    Strip s;
    s.pixels[QT] = c.qtPixels;
    // At 345 pixels R-R is one second and its root is 1, so QTc equals Q-T: 157 / 345 is 455 ms.
    s.pixels[RR] = 345;
    const NormJudgements j = JudgeNorms(s.Made(), c.sex);
    EXPECT_EQ(j.qtc.outside, c.outside) << c.qtPixels << " " << static_cast<int>(c.sex) << ": " << j.qtc.why;
    // The Q-T interval has no limit of its own here; it follows the verdict on QTc.
    EXPECT_EQ(j.intervals[QT].outside, c.outside);
  }
  Strip s;
  s.pixels[QT] = 157;
  s.pixels[RR] = 345;
  EXPECT_NE(JudgeNorms(s.Made(), PatientSex::Unknown).qtc.why.find("the sex is not known"), std::string::npos);
}

TEST(NormJudgement, AFlaggedSkippedOrUnscaledValueIsNotJudgedNorIsWhatDependsOnIt) {
  {
    // A T isoline outside the trace, an R maximum on a clipped row, a Q-T
    // that ends before it starts.
    Strip s;
    // An inverted T would be outside if it were judged, so the AnyOutside check below shows that
    // the bad mark really keeps it out.
    s.units[T - P] = -12;
    s.units[Q - P] = -20;  // would be deeper than a quarter of R
    s.pixels[QT] = -40;
    Measurement m = s.Made();
    m.AmplitudeMarks[T - P].first.sample = 0;
    m.AmplitudeMarks[R - P].second.sample = 30;
    m.trace.s[30] = 25;
    const NormJudgements j = JudgeNorms(m, PatientSex::Male);
    for (Which w : {T, R, QT}) {
      EXPECT_FALSE(Of(j, w).outside.has_value()) << w;
      EXPECT_TRUE(Of(j, w).unmeasured) << w;
      EXPECT_EQ(Of(j, w).why.rfind("not measured: ", 0), 0u) << Of(j, w).why;
      EXPECT_EQ(Of(j, w).whyRu, "не измерено");
    }
    // Q itself is measured, but its depth is held against a quarter of R, and R is not measured.
    EXPECT_FALSE(j.waves[Q - P].outside.has_value()) << j.waves[Q - P].why;
    EXPECT_FALSE(j.qtc.outside.has_value());
    EXPECT_FALSE(j.qtcMs.has_value());
    // The pulse rests on R-R alone, which is untouched: 290 pixels is about 71 a minute.
    EXPECT_EQ(j.pulse.outside, false);
    EXPECT_FALSE(j.AnyOutside());
  }
  {
    Strip s;
    Measurement m = s.Made();
    // Only the flag is cleared. The figures and texts of a normal strip stay stored, so the
    // judgement has to look at taken and not at the value.
    m.DurationMarks[RR].taken = false;
    m.AmplitudeMarks[S - P].taken = false;
    const NormJudgements j = JudgeNorms(m, PatientSex::Male);
    for (Which w : {RR, Pulse, S}) EXPECT_EQ(Of(j, w).why, "skipped") << w;
    EXPECT_FALSE(Of(j, Pulse).outside.has_value());
    EXPECT_FALSE(j.qtc.outside.has_value());
    EXPECT_NE(j.qtc.why.find("skipped"), std::string::npos) << j.qtc.why;
    // Q-T was measured, yet without R-R there is no QTc to judge it by.
    EXPECT_FALSE(j.intervals[QT].outside.has_value()) << j.intervals[QT].why;
  }
  // Both scales rule out every wave, though 1000 still gives stored millivolts; intervals are in
  // time and do not depend on the scale.
  for (int scale : {0, 1000}) {
    Strip s;
    s.scale = scale;
    s.units[T - P] = -12;
    const NormJudgements j = JudgeNorms(s.Made(), PatientSex::Male);
    for (int w = P; w <= T; ++w) EXPECT_FALSE(Of(j, static_cast<Which>(w)).outside.has_value()) << scale << " " << w;
    EXPECT_EQ(j.pulse.outside, false);
  }
}

TEST(NormJudgement, TheSexFieldIsReadAsTheFormsWriteIt) {
  const std::pair<const char*, PatientSex> cases[] = {
      {"муж", PatientSex::Male}, {"Ж", PatientSex::Female}, {" жен.", PatientSex::Female},
      {"M", PatientSex::Male},   {"f", PatientSex::Female}, {"", PatientSex::Unknown},
      {"?", PatientSex::Unknown}};
  // SexOf takes code page 866 bytes, as the header fields hold them, so the UTF-8 literals are
  // converted first.
  for (const auto& [text, sex] : cases) EXPECT_EQ(SexOf(cp866::FromUtf8(text)), sex) << text;
}
