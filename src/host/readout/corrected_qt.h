// The heart-rate corrected Q-T, shared by the results file and the PDF
// report so that both give the same figures.
#pragma once
#include <optional>
#include <string>

#include "records.h"

// The corrected Q-T in milliseconds by four formulas: Bazett QT / RR^(1/2),
// Fridericia QT / RR^(1/3), Framingham QT + 0.154 (1 - RR), Hodges
// QT + 1.75 (HR - 60).
struct CorrectedQt {
  double bazett = 0, fridericia = 0, framingham = 0, hodges = 0;
};
// From Q-T and R-R in pixels (345 a second); none when either is not positive.
std::optional<CorrectedQt> CorrectQt(int qtPixels, int rrPixels);
// The same from Q-T and R-R in seconds.
std::optional<CorrectedQt> CorrectQtSeconds(double qtSeconds, double rrSeconds);
// Seconds as a duration's text shows them ("0.40"); 0 for a text that is no
// number.
double ShownSeconds(const std::string& text);

// Both figures of a finished analysis: exact, from the pixel counts, and
// from the intervals as the screen and the report show them (rounded to
// 0.01 s), which a reader checking a threshold by hand gets. None when Q-T
// or R-R was skipped (a skipped interval leaves no marks).
struct QtcFigures {
  std::optional<CorrectedQt> exact, fromTexts;
};
QtcFigures CorrectQtOf(const Measurement& m);
