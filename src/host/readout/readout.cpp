/*
 * Keeps a description in words of what the screen shows and passes changes on through callbacks,
 * as a readout, as speech and as rows. During an analysis the measuring events set the screen,
 * index, stored count and cursor view, and Measuring rebuilds the whole readout from them and from
 * the measurement. The results screen composes its own readout from the same summaries, warnings
 * and norm judgements. Text screens and replays come in through NoteDisplay, which also ends the
 * analysis state when graphics close. The measurement is held by pointer, so it must outlive the
 * events that use it.
 */
#include "host/readout/readout.h"

#include <cmath>
#include <cstdio>

#include "host/readout/corrected_qt.h"
#include "host/common/json_text.h"
#include "host/readout/norm_judgement.h"
#include "host/readout/screen_meaning.h"
#include "measure/number_text.h"
#include "platform/cp866.h"
#include "platform/display.h"
#include "strip_rows.h"

namespace {
constexpr double kPixelsPerSecond = 345.0;
// Half of kPixelsPerSecond, so one sample step is two pixels. The 274 steps from the first cursor
// sample to the last make 1.59 s, the longest R-R that the warning below can quote.
constexpr double kSamplesPerSecond = 172.5;
// The samples the cursors stand on: from 5 to 279 of a strip.
constexpr int kFirstCursorSample = 5, kLastCursorSample = 279;
constexpr const char* kIntervalNames[kDurations] = {"P-Q", "QRS", "Q-T", "R-R"};
constexpr const char* kWaveNames[kAmplitudes] = {"P", "Q", "R", "S", "T"};
// More than decoration: Spoken replaces it with commas and NoteMessage searches for it to find an
// earlier message, so lines have to be joined with this same string.
const std::string kSep = " · ";

std::string Fixed(double v, int decimals) { return JsonFixed(v, decimals); }
std::string JsonText(const std::string& utf8) { return JsonString(utf8); }
std::string JsonText(const std::optional<std::string>& s) { return s ? JsonText(*s) : "null"; }
std::string JsonWord(const std::string& s) { return s.empty() ? "null" : JsonText(s); }
std::string JsonNumber(const std::optional<double>& v, int decimals) { return v ? Fixed(*v, decimals) : "null"; }

// A beat is under the cursor while the cursor stands within its QRS
// complex or close beside it; further off, it names no beat.
constexpr double kBeatReach = 0.15;

// The nearest beat within reach wins; of two equally near, the one earlier in the list stays,
// because the comparison is strict. An empty list gives no beat.
std::optional<BeatMark> BeatUnder(const std::vector<BeatMark>& beats, double seconds) {
  std::optional<BeatMark> best;
  for (const BeatMark& b : beats)
    if (std::abs(b.seconds - seconds) <= kBeatReach && (!best || std::abs(b.seconds - seconds) < std::abs(best->seconds - seconds)))
      best = b;
  return best;
}

std::string BeatJson(const std::optional<BeatMark>& b) {
  if (!b) return "null";
  return std::string("{\"label\": ") + JsonString(std::string(1, b->label)) + ", \"time_s\": " + Fixed(b->seconds, 3) + "}";
}

// Sample 1 is time zero: sample 70 gives 69 * 1000 / 172.5 = 400 ms.
double SampleMs(int sample) { return (sample - 1) * 1000.0 / kSamplesPerSecond; }

std::optional<std::string> Joined(const std::vector<std::string>& warnings) {
  if (warnings.empty()) return std::nullopt;
  std::string all;
  for (const std::string& w : warnings) all += (all.empty() ? "" : "; ") + w;
  return all;
}

// The loop ends because the replacement does not itself contain the separator, so each pass leaves
// one fewer.
std::string Spoken(std::string line) {
  for (std::size_t at; (at = line.find(kSep)) != std::string::npos;) line.replace(at, kSep.size(), ", ");
  return line;
}

std::string ValueSummary(const Measurement& m, MeasuringScreen screen, int i) {
  const MeasuredValues& v = m.values;
  if (screen == MeasuringScreen::Intervals) {
    const auto k = static_cast<std::size_t>(i);
    return std::string(kIntervalNames[i]) + " " + v.DurationText[k] + " s" + (m.DurationMarks[k].taken ? "" : " (skipped)");
  }
  const auto k = static_cast<std::size_t>(i);
  const std::string text = cp866::ToUtf8(v.AmplitudeText[k]);
  return std::string(kWaveNames[i]) + " " + text + (m.AmplitudeScale ? " mV" : "") +
         (m.AmplitudeMarks[k].taken ? "" : " (absent)");
}

// "QRS 0.14 s: wider than 0.10 s" for each value outside its norm among
// those stored so far; the sex is known only on the results screen. A value
// whose judgement waits on a later one (Q-T on the R-R, Q on the R) is said
// when that one is stored.
std::vector<std::string> OutsideNorms(const Measurement& m, MeasuringScreen screen, const std::vector<int>& stored,
                                      PatientSex sex) {
  // All values are judged together, since some verdicts lean on others, and only then is the list
  // narrowed to the asked indices. Unjudged values are left out.
  const NormJudgements j = JudgeNorms(m, sex);
  std::vector<std::string> out;
  for (int i : stored) {
    const bool intervals = screen == MeasuringScreen::Intervals;
    const NormJudgement& n = intervals ? j.intervals[static_cast<std::size_t>(i)] : j.waves[static_cast<std::size_t>(i)];
    if (n.outside.value_or(false)) out.push_back(ValueSummary(m, screen, i) + ": " + n.why);
  }
  return out;
}

std::vector<int> Upto(int count) {
  std::vector<int> all;
  for (int i = 0; i < count; ++i) all.push_back(i);
  return all;
}

std::string OutsideText(const std::vector<std::string>& outside) {
  std::string all;
  for (const std::string& o : outside) all += (all.empty() ? "" : "; ") + o;
  return all;
}
}  // namespace

// The set of keys is the same for every readout: an absent figure or an empty word is written as
// null, and only the line is written as a string even when empty.
std::string ReadoutJson(const Readout& r) {
  return "{\"screen\": " + JsonWord(r.screen) +
         ", \"cursor_sample\": " + (r.cursorSample ? std::to_string(*r.cursorSample) : "null") +
         ", \"cursor_ms\": " + JsonNumber(r.cursorMs, 1) + ", \"level_mv\": " + JsonNumber(r.levelMv, 3) +
         ", \"level_from\": " + JsonWord(r.levelFrom) + ", \"measuring\": " + JsonWord(r.measuring) +
         ", \"next_mark\": " + JsonWord(r.nextMark) + ", \"value\": " + JsonNumber(r.value, 4) +
         ", \"value_text\": " + JsonWord(r.valueText) + ", \"unit\": " + JsonWord(r.unit) +
         ", \"warning\": " + JsonText(r.warning) + ", \"message\": " + JsonWord(r.message) +
         ", \"beat\": " + BeatJson(r.beat) +
         ", \"line\": " + JsonText(r.line) + "}";
}

void ReadoutKeeper::Publish(Readout next) {
  // An unchanged readout is dropped, so onChange hears real changes only. The new one is stored
  // before the call, and the callback therefore receives the current state.
  if (next == current_) return;
  current_ = std::move(next);
  if (onChange) onChange(current_);
}

void ReadoutKeeper::Say(std::string text, const char* language, bool interrupts) {
  if (onSay && !text.empty()) onSay({std::move(text), language, interrupts});
}

// Needs a measurement to be set. Everything except the message, which is carried over from the
// current readout, is built anew, so a field that no longer applies cannot linger.
Readout ReadoutKeeper::Measuring() const {
  const Measurement& m = *measurement_;
  const bool intervals = screen_ == MeasuringScreen::Intervals;
  Readout r;
  r.screen = intervals ? "intervals" : "amplitudes";
  r.message = current_.message;
  const int count = intervals ? kDurations : kAmplitudes;

  if (index_ < 0) {
    // Between the last measurement and the key that goes on.
    std::vector<std::string> warnings;
    std::string done = intervals ? "Intervals done: " : "Amplitudes done: ";
    // Relies on measurements being stored in order: stored_ of 2 means indices 0 and 1.
    for (int i = 0; i < stored_; ++i) {
      done += (i ? ", " : "") + ValueSummary(m, screen_, i);
      if (intervals) IntervalWarnings(m, i, warnings);
      else WaveWarnings(m, i, warnings);
    }
    // The prompt to go on appears only after the last measurement of the screen; between earlier
    // ones the line is just the summary so far.
    if (stored_ == count) done += intervals ? kSep + std::string("any key goes on to the amplitudes")
                                            : kSep + std::string("any key shows the results");
    r.warning = Joined(warnings);
    const auto outside = OutsideNorms(m, screen_, Upto(stored_), PatientSex::Unknown);
    if (!outside.empty()) done += kSep + "OUTSIDE THE NORM: " + OutsideText(outside);
    r.line = done + (r.warning ? kSep + std::string("WARNING: ") + *r.warning : "");
    return r;
  }

  CursorView fresh;
  fresh.screen = screen_;
  // Until the cursor first moves there is no view, and a fresh one stands in for it.
  const CursorView v = view_.value_or(fresh);
  r.measuring = intervals ? kIntervalNames[index_] : kWaveNames[index_];
  const char* firstName = intervals ? "start" : "isoline";
  const char* secondName = intervals ? "end" : "maximum";
  r.nextMark = v.firstSet ? secondName : firstName;
  const int scale = m.AmplitudeScale;
  std::string line = (intervals ? "Interval " : "Wave ") + r.measuring + " (" + std::to_string(index_ + 1) + "/" +
                     std::to_string(count) + ")";
  // A sample of 0 or less means that the cursor is not on the trace, so position, level and beat
  // are left out.
  if (v.sample > 0) {
    r.cursorSample = v.sample;
    r.cursorMs = SampleMs(v.sample);
    line += kSep + std::string("sample ") + std::to_string(v.sample) + kSep + Fixed(*r.cursorMs, 1) + " ms";
    if (scale != 0) {
      const bool fromIsoline = !intervals && v.firstSet;
      r.levelFrom = fromIsoline ? "isoline" : "baseline";
      // Rows are subtracted from the reference because a smaller row number counts as higher: from
      // an isoline at row 200, a cursor at row 150 with a scale of 50 reads +1.00 mV. On the
      // intervals screen the middle row is used even after the first mark.
      r.levelMv = static_cast<double>((fromIsoline ? v.firstLevel : kBaselineRow) - v.level) / scale;
      // Until an isoline is marked the level is the row the strip's samples
      // are centred on, which need not be the patient's isoline.
      line += kSep + Fixed(*r.levelMv, 2) + (fromIsoline ? " mV from the isoline" : " mV from the strip's middle row");
    }
    if (strip_) {
      // The cursor's time within the strip is added to the strip's own start, since beats are
      // timed on the whole recording.
      r.beat = BeatUnder(strip_->beats, strip_->startSeconds + (v.sample - 1) / kSamplesPerSecond);
      if (r.beat) line += kSep + "beat " + r.beat->label + " at " + Fixed(r.beat->seconds, 2) + " s";
    }
    if (!v.shown) line += kSep + "cursor hidden after the right end: the next Space starts again at the left";
  } else {
    line += kSep + std::string("cursor not on the trace yet: Space places it");
  }
  if (v.firstSet) {
    if (intervals) {
      // Measured in columns, not samples: 138 columns apart gives 0.4 + 0.001 = 0.401, and the
      // text is made from that sum. A cursor left of the start makes the value negative, which is
      // still shown and draws a warning further down.
      const int pixels = v.column - v.first.column;
      r.value = pixels / kPixelsPerSecond + 0.001;
      r.valueText = TwoDecimalText(*r.value);
      r.unit = "s";
    } else if (scale != 0) {
      r.value = static_cast<double>(v.firstLevel - v.level) / scale + 0.001;
      r.valueText = TwoDecimalText(*r.value);
      r.unit = "mV";
    }
  }
  line += kSep + std::string("next: ") + r.nextMark + (v.firstSet ? " (K)" : " (N)");
  if (r.value) line += kSep + "so far " + r.valueText + " " + r.unit;

  std::vector<std::string> warnings;
  // The second mark is not set yet, so only the first can be checked as a mark; the cursor's
  // present row is checked separately.
  if (v.firstSet)
    if (auto f = MarkFault(m.trace, v.first, std::string("the ") + (intervals ? "start mark" : "isoline"))) warnings.push_back(*f);
  if (v.sample > 0 && OnHeldRow(v.level)) warnings.push_back("the cursor is on a clipped row: the strip was cut off there");
  if (intervals && v.firstSet && v.column < v.first.column) warnings.push_back("an end here comes before the start");
  // An R-R whose second R lies past the cursors' right end cannot be
  // measured on this strip: said once the cursor has gone past that end.
  if (intervals && index_ == kDurations - 1 && v.firstSet && (v.column < v.first.column || (!v.shown && v.sample > 0)))
    warnings.push_back("R-R cannot fit: from its start at sample " + std::to_string(v.first.sample) +
                       " the cursors reach " + Fixed((kLastCursorSample - v.first.sample) / kSamplesPerSecond, 2) +
                       " s at most (to sample " + std::to_string(kLastCursorSample) +
                       "); a longer R-R needs a strip that starts nearer its first R, and none holds one past " +
                       Fixed((kLastCursorSample - kFirstCursorSample) / kSamplesPerSecond, 2) + " s");
  // Without a scale the division above was skipped, so the readout has neither level nor value,
  // and this tells the reader why.
  if (!intervals && scale == 0) warnings.push_back("the trace has no amplitude scale: no millivolts");
  r.warning = Joined(warnings);
  if (r.warning) line += kSep + std::string("WARNING: ") + *r.warning;
  r.line = line;
  return r;
}

void ReadoutKeeper::MeasurementBegins(const Measurement& m, MeasuringScreen screen, int index) {
  // The count restarts on a change of screen or when a new analysis begins, but is kept from one
  // measurement to the next within a screen.
  if (screen != screen_ || !measurement_) stored_ = 0;
  measurement_ = &m;
  screen_ = screen;
  index_ = index;
  // Cleared before the readout is built, or the new measurement would start with the cursor and
  // first mark of the last one.
  view_.reset();
  results_ = false;
  Readout r = Measuring();
  Say(Spoken(r.line), "en");
  Publish(std::move(r));
}

void ReadoutKeeper::CursorMoved(const CursorView& view) {
  // Moves between two measurements have no interval or wave to belong to. Letting them through
  // would leave a view behind while the readout shows the summary.
  if (!measurement_ || index_ < 0) return;
  view_ = view;
  Readout r = Measuring();
  // Compared before Publish, which overwrites current_; afterwards the two would be equal and
  // nothing would be said.
  if (r != current_) Say(Spoken(r.line), "en");
  Publish(std::move(r));
}

void ReadoutKeeper::MeasurementStored(const Measurement& m, MeasuringScreen screen, int index) {
  measurement_ = &m;
  screen_ = screen;
  // A negative index turns Measuring to its summary branch and makes CursorMoved ignore moves
  // until the next measurement begins.
  index_ = -1;
  stored_ = index + 1;
  view_.reset();
  std::vector<std::string> warnings;
  if (screen == MeasuringScreen::Intervals) IntervalWarnings(m, index, warnings);
  else WaveWarnings(m, index, warnings);
  std::string said = ValueSummary(m, screen, index);
  // The Q-T is judged by QTc, which waits on the R-R; a Q's depth waits on the R.
  std::vector<int> judged = {index};
  if (screen == MeasuringScreen::Intervals && index == 3) judged = {2, 3};
  // Storing R brings Q in only when Q is too deep for it. A positive Q needed no R and was already
  // reported when it was stored, so it is not said twice. The test is for a prefix and depends on
  // the wording of JudgeNorms.
  if (screen == MeasuringScreen::Amplitudes && index == 2 &&
      JudgeNorms(m, PatientSex::Unknown).waves[1].why.rfind("deeper than a quarter of R", 0) == 0)
    judged = {1, 2};
  const std::vector<std::string> outside = OutsideNorms(m, screen, judged, PatientSex::Unknown);
  if (!outside.empty()) said += ". Outside the norm: " + OutsideText(outside);
  if (auto w = Joined(warnings)) said += ". Warning: " + *w;
  Say(said, "en", false);
  // The published line sums up everything stored so far, while the speech above covers only the
  // new value and any verdict that waited on it.
  Publish(Measuring());
}

void ReadoutKeeper::ResultsShown(const Measurement& m, const ConfirmedHeader& header) {
  measurement_ = &m;
  results_ = true;
  index_ = -1;
  // Collected afresh for the whole analysis, not gathered from the warnings given while measuring.
  resultWarnings_ = AnalysisWarnings(m);
  const MeasuredValues& v = m.values;
  Readout r;
  r.screen = "results";
  std::string line = "Results: ";
  for (int i = 0; i < kDurations; ++i) line += ValueSummary(m, MeasuringScreen::Intervals, i) + ", ";
  line += "pulse " + cp866::ToUtf8(v.PulseText);
  for (int i = 0; i < kAmplitudes; ++i) line += ", " + ValueSummary(m, MeasuringScreen::Amplitudes, i);
  // The two QTc figures can lie either side of a threshold; the reader
  // is told which is which, and that the PDF report gives both.
  if (const QtcFigures qtc = CorrectQtOf(m); qtc.exact && qtc.fromTexts)
    line += kSep + "QTc (Bazett) " + Fixed(qtc.fromTexts->bazett, 0) + " ms from Q-T and R-R as shown, " +
            Fixed(qtc.exact->bazett, 0) + " ms exact; the PDF report gives both";
  // The sex is applied only here, so a verdict can differ from the one spoken earlier: a QTc of
  // 455 ms is outside when the R-R is stored with the sex unknown, and within here for a woman.
  const PatientSex sex = SexOf(header.Sex);
  std::vector<std::string> outside = OutsideNorms(m, MeasuringScreen::Intervals, Upto(kDurations), sex);
  for (const std::string& o : OutsideNorms(m, MeasuringScreen::Amplitudes, Upto(kAmplitudes), sex)) outside.push_back(o);
  if (!outside.empty()) line += kSep + "OUTSIDE THE NORM: " + OutsideText(outside);
  line += kSep + std::string("Enter writes the report, F10 prints, Esc leaves");
  r.warning = Joined(resultWarnings_);
  if (r.warning) line += kSep + std::string("WARNING: ") + *r.warning;
  r.line = line;

  // The results rows in the program's words, for those who cannot see them.
  static constexpr const char* kIntervalRows[kDurations] = {"P - Q", "Q - R - S", "Q - T", "R - R"};
  // Texts to be read out, not the limits used for judging. The single figures for Q-T and R-R are
  // compared with nothing; those two are judged by QTc and by the pulse.
  static constexpr const char* kIntervalNorms[kDurations] = {"до 0,2", "до 0,1", "0,35", "1,0"};
  static constexpr const char* kWaveNorms[kAmplitudes] = {"0,1 - 0,2", "не более 1/4 от R", "0,5 - 2,0", "до 0,6",
                                                          "0,2 - 0,6"};
  std::vector<std::string> rows;
  rows.push_back("Данные обследования: " + cp866::ToUtf8(header.Name) + ", учетный номер " +
                 cp866::ToUtf8(header.RecordNumber));
  for (int i = 0; i < kDurations; ++i)
    rows.push_back(std::string(kIntervalRows[i]) + ": " + cp866::ToUtf8(v.DurationText[static_cast<std::size_t>(i)]) +
                   " сек, норма " + kIntervalNorms[i]);
  rows.push_back("Пульс: " + cp866::ToUtf8(v.PulseText) + " уд/мин, норма 40 - 80");
  for (int i = 0; i < kAmplitudes; ++i)
    rows.push_back(std::string("Зубец ") + kWaveNames[i] + ": " +
                   cp866::ToUtf8(v.AmplitudeText[static_cast<std::size_t>(i)]) + (m.AmplitudeScale ? " mV" : "") +
                   ", норма " + kWaveNorms[i]);
  // The rows are said one by one in Russian, then the findings and warnings in English, all
  // without interrupting, so that a later sentence does not ask to cut off an earlier one.
  for (const std::string& row : rows) Say(row, "ru", false);
  if (!outside.empty()) Say("Outside the norm: " + OutsideText(outside), "en", false);
  if (r.warning) Say("Warning: " + *r.warning, "en", false);
  if (onRows) onRows(rows);
  // Remembered so that NoteDisplay sends rows again only when a text screen's rows differ from
  // these.
  lastRows_ = rows;
  Publish(std::move(r));
}

void ReadoutKeeper::ReportWritten(const std::string& name, const std::string& displaced) {
  std::string message = "report written: " + cp866::ToUtf8(name);
  if (!displaced.empty()) message += " (" + cp866::ToUtf8(displaced) + " holds another record's report)";
  NoteMessage(message);
}

void ReadoutKeeper::NoteMessage(const std::string& message) {
  Readout r = current_;
  r.message = message;
  // The line says it too, after what stands there.
  const auto at = r.line.find(kSep + std::string("report written: "));
  const auto at2 = r.line.find(kSep + std::string("printout: "));
  // Takes the earlier of the two places found; npos is the largest value, so a missing one loses.
  // Everything from there on is erased, which leaves one message at the end of the line however
  // often reports are written or printed.
  const auto cut = std::min(at, at2);
  if (cut != std::string::npos) r.line.erase(cut);
  r.line += kSep + message;
  Say(message, "en", false);
  current_.message.clear();  // a message said again is a change
  Publish(std::move(r));
}

void ReadoutKeeper::NoteDisplay(const Display& d) {
  // A display whose version was already handled is skipped, so repeated calls with it cost and say
  // nothing.
  if (d.version == shownVersion_) return;
  shownVersion_ = d.version;
  if (d.mode == Display::Mode::Graphics) {
    graphics_ = true;
    // During an analysis the measuring events describe the graphics screen, and a replay text here
    // would overwrite their readout. Graphics without a measurement are taken for a replay.
    if (measurement_) return;
    Readout r;
    r.screen = "replay";
    r.line = "Cardiogram replay: a key ends it after the pass under way";
    // Said on entering the replay only; later versions of the graphics screen find "replay"
    // already current.
    if (current_.screen != "replay") Say(r.line, "en");
    Publish(std::move(r));
    return;
  }
  if (graphics_) {
    // The graphics screen closed: the analysis or the replay is over.
    graphics_ = false;
    // The pointer must be dropped here. If it stayed, the next replay would be taken for an
    // analysis and go undescribed, and the measurement it points to might be gone.
    measurement_ = nullptr;
    results_ = false;
    index_ = -1;
    stored_ = 0;
    view_.reset();
  }
  ScreenMeaning meaning = ReadTextScreen(d);
  Readout r;
  r.screen = meaning.screen;
  r.line = meaning.sentence;
  // A redraw raises the version without necessarily changing the meaning; comparing sentences
  // keeps such redraws silent.
  if (meaning.sentence != lastSentence_) {
    lastSentence_ = meaning.sentence;
    Say(meaning.sentence, "ru");
  }
  // Rows are compared apart from the sentence, since either can change alone, as when a selection
  // moves or a field is filled in.
  if (meaning.rows != lastRows_) {
    lastRows_ = meaning.rows;
    if (onRows) onRows(lastRows_);
  }
  Publish(std::move(r));
}
