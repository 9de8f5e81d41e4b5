// The rows of a strip made by the importer: its baseline, and the lowest and
// highest rows a sample may take so that the trace stays inside the trace
// panel of both measurement screens (drawn at sample + 150 within rows
// 175-390). A sample beyond them is held on the nearer one, and one that
// only rounds onto either is drawn a row inward, so a sample on either row
// always stands for a wave that went further: a reading taken there is a
// lower bound, not a measurement.
#pragma once

inline constexpr int kBaselineRow = 128;
inline constexpr int kLowestSample = 25, kHighestSample = 240;

// Whether a sample of such a strip lies on a row where clipped samples are held.
constexpr bool OnHeldRow(int sample) { return sample == kLowestSample || sample == kHighestSample; }
