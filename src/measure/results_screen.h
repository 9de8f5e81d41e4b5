// The last screen of an analysis: the trace once more, the confirmed patient
// data, the nine values beside their normal ranges, and the pulse. Enter
// writes the report, F10 prints the screen, Esc leaves.
#pragma once

#include "records.h"

struct Pc;
struct TextChannel;
class AnalysisSink;

// The pulse from the R-R duration; with R-R skipped or negative the pulse
// text keeps what it had ("0").
void DerivePulse(MeasuredValues& values);
// Draws the screen on a cleared surface and runs its keys until Esc, which
// closes the graphics screen. F10 prints on printerOut; analyses (none: no
// one) hears of each report written.
void ShowResults(Pc& pc, TextChannel& printerOut, AnalysisSink* analyses, const Measurement& m,
                 const ConfirmedHeader& header);
