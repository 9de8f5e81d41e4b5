// The amplitude scale a record is imported at when none is given, and the
// one its folders show every strip at: the largest step of a ladder of
// whole pixels per millivolt at which nearly every sample of the record
// stays inside the trace panel.
#pragma once
#include <array>
#include <functional>
#include <span>
#include <string>

#include "formats/ecg_record.h"

inline constexpr std::array<int, 9> kScaleLadder = {60, 50, 40, 30, 25, 20, 15, 10, 5};
// The share of the signal's samples that must fit rows 25-240.
inline constexpr double kScaleFitShare = 0.999;

struct ScaleChoice {
  int scale = 0;          // pixels per millivolt, a step of the ladder
  double fitShare = 0;    // the share of the samples inside the trace panel at it
  long long samples = 0;  // how many samples were weighed
};

// The samples weighed so far, by the largest step of the ladder at which
// each fits (the last slot: those that fit none).
struct ScaleTally {
  std::array<long long, kScaleLadder.size() + 1> fits{};
};
// Weighs the samples of one strip against its baseline.
void TallyStrip(ScaleTally& tally, std::span<const double> millivolts, double baseline);
// The largest step at which kScaleFitShare of the samples weighed fit; the
// smallest when none does, the largest when nothing was weighed.
ScaleChoice ChooseFromTally(const ScaleTally& tally);

// The largest step of the ladder at which kScaleFitShare of one strip's
// samples fit: with a strip's 296 samples, every one of them.
int StripScale(std::span<const double> millivolts, double baseline);

// Weighs every sample of the strips the whole record makes, of every signal
// that gives strips (each cut from its start, resampled and with each
// strip's own baseline, exactly as they are written) and picks the largest
// scale of the ladder at which at least kScaleFitShare of them fit rows
// 25-240; the smallest step when none does, the largest when the record
// holds no whole strip. Streams each signal: one strip is held at a time.
// With reopen, which opens another copy of the record, a long record's
// signals are weighed side by side, each copy read by one thread. False
// with a reason when the record cannot be read.
using RecordOpener = std::function<bool(EcgRecord& copy, std::string& error)>;
bool ChooseRecordScale(const EcgRecord& record, ScaleChoice& out, std::string& error,
                       const std::function<void(double)>& progress = nullptr, const RecordOpener& reopen = nullptr);
