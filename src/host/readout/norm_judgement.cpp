/*
 * Judges the values of a measurement in dependency order. Each interval is first passed or refused
 * for its marks, its faults and its text; only those that pass go on to fixed limits, to the pulse
 * and to QTc, which then supply the verdicts of R-R and Q-T. The waves pass a similar gate, with a
 * usable scale as a further condition, and R is judged before Q because Q is held to a quarter of
 * it. A refused value keeps its reason in words and no verdict, and whatever depends on it is left
 * unjudged as well.
 */
#include "host/readout/norm_judgement.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/readout/analysis_warnings.h"
#include "host/readout/corrected_qt.h"
#include "platform/cp866.h"

namespace {
constexpr int kSamples = 296;
constexpr int kMaxScale = 999;           // the importer's largest
constexpr double kMaxSpanMv = 40;        // a taller trace means the scale is wrong

std::string Fixed(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}
// The Russian way of writing a figure: a decimal comma.
std::string Comma(double v, int decimals) {
  std::string s = Fixed(v, decimals);
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

// The figure a value's text shows ("0.18", "-0.30"); none for a text that
// is no number ("н/д").
std::optional<double> Shown(const std::string& text) {
  // strtod skips leading blanks, so a padded text would otherwise pass as a number.
  if (text.empty() || text.front() == ' ') return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be consumed, and strtod also reads "inf" and "nan", which no range can
  // judge.
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

NormJudgement Within(std::string norm, std::string normRu) {
  return {false, "within " + norm, "в норме (" + normRu + ")"};
}
NormJudgement Outside(std::string why, std::string whyRu) { return {true, std::move(why), std::move(whyRu)}; }
NormJudgement Skipped() { return {std::nullopt, "skipped", "пропущено"}; }
// Only the first fault is quoted, so the list must not be empty.
NormJudgement Unmeasured(const std::vector<std::string>& faults) {
  return {std::nullopt, "not measured: " + faults.front(), "не измерено", true};
}

// A wave that goes up: P, R, T.
NormJudgement Upward(double mv, double low, double high, bool invertedName) {
  // Both ends of the range belong to it: with 0.1 to 0.2, a shown 0.20 is within and 0.21 is
  // above. The sign and zero are tested before the lower limit, or an inverted wave would be
  // reported merely as below it.
  const std::string range = Fixed(low, 2) + "-" + Fixed(high, 2) + " mV";
  const std::string rangeRu = Comma(low, 1) + " - " + Comma(high, 1) + " мВ";
  if (mv < 0)
    return invertedName ? Outside("inverted (below the isoline), norm " + range, "инвертирован")
                        : Outside("negative (below the isoline), norm " + range, "отрицателен");
  if (mv == 0) return Outside("zero, norm " + range, "отсутствует");
  if (mv < low) return Outside("below " + Fixed(low, 2) + " mV", "ниже " + Comma(low, 1) + " мВ");
  if (mv > high) return Outside("above " + Fixed(high, 2) + " mV", "выше " + Comma(high, 1) + " мВ");
  return Within(range, rangeRu);
}

// A wave that goes down: Q and S, no deeper than depth.
NormJudgement Downward(double mv, double depth, const std::string& depthText, const std::string& depthTextRu) {
  // The depth is a positive size set against the negated figure: with 0.6, a shown -0.60 is within
  // and -0.61 is deeper. Zero counts as within.
  if (mv > 0) return Outside("positive (above the isoline): the wave goes down", "положителен");
  if (-mv > depth) return Outside("deeper than " + depthText, "глубже " + depthTextRu);
  return Within("no deeper than " + depthText, "не глубже " + depthTextRu);
}

struct WaveFigures {
  std::array<std::optional<double>, kAmplitudes> mv;  // the shown figure of each judged wave
};
}  // namespace

PatientSex SexOf(const std::string& cp866Sex) {
  const std::string s = cp866::ToUtf8(cp866Sex);
  // Leading blanks and dots are passed over; the first other character alone decides, in Cyrillic
  // or Latin and in either case. A field of nothing else is Unknown.
  const auto at = s.find_first_not_of(" .");
  if (at == std::string::npos) return PatientSex::Unknown;
  std::size_t i = at;
  const char32_t c = cp866::NextUtf8(s, i);
  if (c == U'м' || c == U'М' || c == U'm' || c == U'M') return PatientSex::Male;
  if (c == U'ж' || c == U'Ж' || c == U'f' || c == U'F' || c == U'w' || c == U'W') return PatientSex::Female;
  return PatientSex::Unknown;
}

bool NormJudgements::AnyOutside() const {
  // A value that was not judged does not count as outside.
  auto out = [](const NormJudgement& j) { return j.outside.value_or(false); };
  for (const auto& j : intervals)
    if (out(j)) return true;
  for (const auto& j : waves)
    if (out(j)) return true;
  return out(pulse) || out(qtc);
}

int TraceSpanRows(const SampleTrace& trace) {
  // The extremes start crossed, so a trace without samples leaves highest below lowest and spans
  // 0.
  int lowest = 32767, highest = -32768;
  for (int i = 1; i <= kSamples; ++i) {
    const int v = trace.s[static_cast<std::size_t>(i)];
    if (v == 0) continue;
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  return highest > lowest ? highest - lowest : 0;
}

bool ScaleGivesMillivolts(const SampleTrace& trace, int scale) {
  if (scale <= 0 || scale > kMaxScale) return false;
  // At a scale of 10, a span of 400 rows is 40 mV and still accepted; at 9 it is 44.4 and refused.
  // A flat trace passes under any scale in range.
  return TraceSpanRows(trace) / static_cast<double>(scale) <= kMaxSpanMv;
}

NormJudgements JudgeNorms(const Measurement& m, PatientSex sex) {
  NormJudgements j;
  const MeasuredValues& v = m.values;

  // The intervals' own faults first: a value they make untrustworthy is
  // judged by nothing, nor is what is derived from it.
  std::array<bool, kDurations> sound{};
  for (int i = 0; i < kDurations; ++i) {
    const auto u = static_cast<std::size_t>(i);
    std::vector<std::string> faults;
    IntervalFaults(m, i, faults);
    // Skipped is tested first, so an interval without marks is called that whatever its text
    // holds. Only the last branch sets sound, which the steps below take as proof of marks, of no
    // faults and of a text that parses.
    if (!m.DurationMarks[u].taken) j.intervals[u] = Skipped();
    else if (!faults.empty()) j.intervals[u] = Unmeasured(faults);
    else if (!Shown(v.DurationText[u])) j.intervals[u] = {std::nullopt, "not a figure", "не число"};
    else sound[u] = true;
  }
  struct UpTo {
    double limit;
    const char* longer;
    const char* longerRu;
  };
  // The rows stand in the order of intervals 0 and 1, P-Q and QRS. The limit itself is allowed: a
  // P-Q shown as 0.20 is within, 0.21 is longer.
  constexpr std::array<UpTo, 2> kUpTo = {{{0.2, "longer", "длиннее"}, {0.1, "wider", "шире"}}};
  for (std::size_t u = 0; u < kUpTo.size(); ++u) {
    if (!sound[u]) continue;
    const double s = *Shown(v.DurationText[u]);
    const UpTo& n = kUpTo[u];
    j.intervals[u] = s > n.limit ? Outside(std::string(n.longer) + " than " + Fixed(n.limit, 2) + " s",
                                           std::string(n.longerRu) + " " + Comma(n.limit, 1) + " с")
                                 : Within("up to " + Fixed(n.limit, 2) + " s", "до " + Comma(n.limit, 1) + " с");
  }

  // The pulse, from the R-R as the results screen derives it (which may be
  // after the R-R is stored), as a whole number as the screen shows it.
  if (sound[3]) {
    // Rounding comes before the comparison: an R-R of 0.746 s gives 80.4, so 80 and within, while
    // 0.745 s gives 80.5, so 81 and above.
    const long pulse = std::lround(60.0 / v.DurationSeconds[3]);
    const std::string p = std::to_string(pulse);
    if (pulse < 40) j.pulse = Outside("below 40 a minute", "реже 40 уд/мин");
    else if (pulse > 80) j.pulse = Outside("above 80 a minute", "чаще 80 уд/мин");
    else j.pulse = Within("40-80 a minute", "40 - 80 уд/мин");
    j.intervals[3] = j.pulse;
    j.intervals[3].why = "pulse " + p + " a minute: " + j.pulse.why;
    j.intervals[3].whyRu = "пульс " + p + " уд/мин: " + j.pulse.whyRu;
  } else {
    // Without a sound R-R the pulse takes over its reason, such as skipped or not measured.
    j.pulse = j.intervals[3];
  }

  // QTc from the exact figures, against the limits for the patient's sex.
  if (sound[2] && sound[3]) {
    // The dereference rests on both intervals being sound: a zero or backward one has a fault, so
    // both pixel counts are positive here.
    j.qtcMs = CorrectQt(v.DurationPixels[2], v.DurationPixels[3])->bazett;
    const double qtc = *j.qtcMs;
    const bool woman = sex == PatientSex::Female;
    // An unknown sex is held to the men's limit, the lower one. A QTc of 455 ms is thus prolonged
    // for a man or an unknown patient, and within for a woman.
    const double limit = woman ? kQtcLongWomen : kQtcLongMen;
    const std::string whose = sex == PatientSex::Female ? "for women"
                              : sex == PatientSex::Male ? "for men"
                                                        : "for men; the sex is not known";
    const std::string whoseRu = sex == PatientSex::Female ? "у женщин"
                                : sex == PatientSex::Male ? "у мужчин"
                                                          : "у мужчин; пол не известен";
    const std::string ms = Fixed(qtc, 1);
    // The upper limit itself is already prolonged, while exactly kQtcShort is still within.
    if (qtc >= limit)
      j.qtc = Outside("QTc " + ms + " ms (Bazett) is prolonged: from " + Fixed(limit, 0) + " ms " + whose,
                      "QTc " + ms + " мс удлинён (от " + Fixed(limit, 0) + " мс " + whoseRu + ")");
    else if (qtc < kQtcShort)
      j.qtc = Outside("QTc " + ms + " ms (Bazett) is short: below " + Fixed(kQtcShort, 0) + " ms",
                      "QTc " + ms + " мс укорочен (менее " + Fixed(kQtcShort, 0) + " мс)");
    else
      j.qtc = {false, "QTc " + ms + " ms (Bazett) within " + Fixed(kQtcShort, 0) + " to under " + Fixed(limit, 0) + " ms " + whose,
               "QTc " + ms + " мс в норме (от " + Fixed(kQtcShort, 0) + " до " + Fixed(limit, 0) + " мс " + whoseRu + ")"};
    j.intervals[2] = j.qtc;
  } else {
    const bool qtSkipped = !m.DurationMarks[2].taken, rrSkipped = !m.DurationMarks[3].taken;
    j.qtc = {std::nullopt,
             std::string("not computed: ") + (qtSkipped || rrSkipped ? "Q-T or R-R skipped" : "Q-T or R-R not measured"),
             "не вычисляется"};
    // Only a sound Q-T is given this reason; one that was skipped or faulty keeps its own from the
    // first loop.
    if (sound[2]) j.intervals[2] = {std::nullopt, "judged by QTc, which is " + j.qtc.why, "судится по QTc"};
  }

  // The waves, in millivolts, when the trace's scale gives any.
  const bool millivolts = ScaleGivesMillivolts(m.trace, m.AmplitudeScale);
  // A figure is entered here only for a wave that passed every test in the loop, so an empty entry
  // means its verdict is already written.
  WaveFigures w;
  for (int i = 0; i < kAmplitudes; ++i) {
    const auto u = static_cast<std::size_t>(i);
    std::vector<std::string> faults;
    WaveWarnings(m, i, faults);
    if (!m.AmplitudeMarks[u].taken) j.waves[u] = Skipped();
    else if (!faults.empty()) j.waves[u] = Unmeasured(faults);
    else if (!millivolts || !Shown(v.AmplitudeText[u]))
      j.waves[u] = {std::nullopt, "no millivolts: the trace has no usable amplitude scale", "нет масштаба"};
    else w.mv[u] = Shown(v.AmplitudeText[u]);
  }
  if (w.mv[0]) j.waves[0] = Upward(*w.mv[0], 0.1, 0.2, true);
  if (w.mv[2]) j.waves[2] = Upward(*w.mv[2], 0.5, 2.0, false);
  if (w.mv[4]) j.waves[4] = Upward(*w.mv[4], 0.2, 0.6, true);
  if (w.mv[3]) j.waves[3] = Downward(*w.mv[3], 0.6, "0.60 mV", "0,6 мВ");
  // Q comes last because its text may quote R's reason. A positive or zero Q needs no R: the first
  // is refused by its sign before the depth of 0 matters, the second is within.
  if (w.mv[1]) {
    const double q = *w.mv[1];
    if (q > 0) j.waves[1] = Downward(q, 0, "", "");
    else if (q == 0) j.waves[1] = Within("no deeper than a quarter of R", "не глубже 1/4 R");
    else if (!w.mv[2]) j.waves[1] = {std::nullopt, "not judged: R, whose quarter it is held to, is " + j.waves[2].why,
                                     "не с чем сравнить: R не измерен"};
    else {
      // An R of 1.20 mV allows 0.300, so a Q of -0.35 is deeper. A zero or negative R allows no
      // depth at all, so every downward Q is outside. The readout recognises this verdict by the
      // opening words "deeper than a quarter of R", so they must stay in step.
      const double quarter = std::max(0.0, *w.mv[2]) / 4;
      j.waves[1] = Downward(q, quarter, "a quarter of R (" + Fixed(quarter, 3) + " mV)",
                            "1/4 R (" + Comma(quarter, 2) + " мВ)");
    }
  }
  return j;
}
