// Each measured value weighed against its normal range as a clinician weighs
// it, once, for the PDF report, the results file and the readout alike.
//
// P, R and T go up from the isoline: below the range, zero or negative is
// outside it. Q and S go down: a Q deeper than a quarter of R, an S deeper
// than 0.6 mV, or either one positive is outside. P-Q and QRS have upper
// limits, the pulse a range. The Q-T and R-R norms of the results screen are
// single figures, not ranges; the Q-T is judged by its corrected figure
// (Bazett's, from the exact pixel counts) against the limits by sex of the
// AHA/ACCF/HRS recommendations, and the R-R by the pulse it gives.
//
// A value is judged as it is shown (to the hundredth its norm is written
// in), so that a mark never contradicts the figure printed beside it. A
// value that was skipped, or that a warning makes untrustworthy, is not
// judged at all.
#pragma once
#include <array>
#include <optional>
#include <string>

#include "records.h"

enum class PatientSex { Unknown, Male, Female };
// The form's sex field ("муж", "жен", "M", "F" and the like).
PatientSex SexOf(const std::string& cp866Sex);

// The corrected Q-T limits in milliseconds.
inline constexpr double kQtcLongMen = 450, kQtcLongWomen = 460, kQtcShort = 390;

struct NormJudgement {
  // True outside the norm, false within; none when the value is not judged.
  std::optional<bool> outside;
  std::string why;    // in English: "inverted", "within 0.20-0.60 mV", "skipped"
  std::string whyRu;  // the same in Russian, as the PDF prints it
  // The value has marks but a warning stands against it: it reads "not
  // measured" rather than as a figure.
  bool unmeasured = false;
};

struct NormJudgements {
  std::array<NormJudgement, kDurations> intervals;  // P-Q, QRS, Q-T, R-R
  std::array<NormJudgement, kAmplitudes> waves;     // P, Q, R, S, T
  NormJudgement pulse, qtc;
  std::optional<double> qtcMs;  // Bazett's, exact, when Q-T and R-R allow it
  bool AnyOutside() const;
};

// The rows a trace spans, from its lowest drawn sample to its highest (a
// sample of 0 is no sample); 0 for a flat or empty trace.
int TraceSpanRows(const SampleTrace& trace);
// Whether a trace's scale gives millivolts worth a norm: a positive scale
// the importer can write, under which the trace spans a sensible height.
bool ScaleGivesMillivolts(const SampleTrace& trace, int amplitudeScale);

NormJudgements JudgeNorms(const Measurement& m, PatientSex sex);
