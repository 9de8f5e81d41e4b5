// The readout beside the program's screen: what the measuring cursor means
// (its sample, its time from the strip's start, its level in millivolts,
// what is being measured, which mark comes next and the value so far),
// where a report or printout went, and a warning where a measurement
// cannot be right. The front-ends show it as a status line, write it as
// JSON, speak it and mirror it to screen readers; it is worked out here
// once, from what the program hands the host.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis_sink.h"
#include "host/readout/analysis_warnings.h"
#include "host/readout/screen_meaning.h"

struct Display;

// A beat the record's own annotations label, in seconds from the record's
// start.
struct BeatMark {
  double seconds = 0;
  char label = 'N';
  bool operator==(const BeatMark&) const = default;
};

// Where the open strip lies in the record it was cut from, and the record's
// beat labels about it: what names the beat under the cursor.
struct StripInRecord {
  double startSeconds = 0;  // the strip's first sample
  std::vector<BeatMark> beats;  // in time order
};

struct Readout {
  // "menu", "confirm", "chooser", "form", "text", "intervals",
  // "amplitudes", "results", "replay"; empty before the first picture.
  std::string screen;
  std::optional<int> cursorSample;
  std::optional<double> cursorMs, levelMv;
  std::string levelFrom;  // "isoline" or "baseline"
  std::string measuring;  // "P-Q", "QRS", "Q-T", "R-R", "P" ... "T"; empty when nothing is
  std::string nextMark;   // "start", "end", "isoline", "maximum"; empty when none
  std::optional<double> value;  // so far: seconds or millivolts, as K would take it
  std::string valueText, unit;  // as the screen would show it; "s" or "mV"
  std::optional<std::string> warning;
  std::string message;  // "report written: ...", "printout: ..."
  std::optional<BeatMark> beat;  // the record's labelled beat under the cursor
  std::string line;     // the whole readout as one line of text
  bool operator==(const Readout&) const = default;
};

// One object on one line (no line end), with every field above.
std::string ReadoutJson(const Readout& r);

// A sentence for speech and screen readers; language "ru" for the program's
// own texts, "en" for the readout's.
// One that interrupts (the cursor's readout, a menu item) stops a sentence
// of its kind still being said; the others (results rows, where a report
// went) are said in turn.
struct Utterance {
  std::string text, language;
  bool interrupts = true;
};

// Follows the program through its analysis hook and the pictures it
// presents and keeps the readout as it stands. Every change is handed to onChange;
// every sentence worth saying to onSay.
class ReadoutKeeper : public AnalysisSink {
 public:
  std::function<void(const Readout&)> onChange;
  std::function<void(const Utterance&)> onSay;
  // The text screen's rows, for a page's screen reader mirror.
  std::function<void(const std::vector<std::string>&)> onRows;

  void MeasurementBegins(const Measurement& m, MeasuringScreen screen, int index) override;
  void CursorMoved(const CursorView& view) override;
  void MeasurementStored(const Measurement& m, MeasuringScreen screen, int index) override;
  void ResultsShown(const Measurement& m, const ConfirmedHeader& header) override;
  void ReportWritten(const std::string& name, const std::string& displaced) override;
  void AnalysisDone(const Measurement&, const ConfirmedHeader&) override {}

  // The picture the program presents: on a text screen, what it means.
  void NoteDisplay(const Display& display);
  // Where a printout went, as the host saw it.
  void NoteMessage(const std::string& message);
  // The record the cardiogram just loaded was cut from; nothing for one
  // that is a file of its own.
  void NoteStrip(std::optional<StripInRecord> strip) { strip_ = std::move(strip); }

  const Readout& Current() const { return current_; }

 private:
  void Publish(Readout next);
  void Say(std::string text, const char* language, bool interrupts = true);
  Readout Measuring() const;

  Readout current_;
  std::optional<StripInRecord> strip_;
  const Measurement* measurement_ = nullptr;  // while an analysis's graphics stand
  MeasuringScreen screen_ = MeasuringScreen::Intervals;
  int index_ = -1;  // the measurement under way; -1 between them
  int stored_ = 0;  // how many of the screen's are stored
  std::optional<CursorView> view_;
  bool results_ = false;
  std::vector<std::string> resultWarnings_;
  std::uint64_t shownVersion_ = ~0ull;
  std::string lastSentence_;
  std::vector<std::string> lastRows_;
  bool graphics_ = false;
};
