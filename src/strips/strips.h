// Cutting a signal into the workstation's strips: 296 samples at 172.5 per
// second, resampled with an anti-aliasing filter, in pixels from a baseline.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "formats/ecg_record.h"
#include "records.h"
#include "strip_rows.h"

inline constexpr double kStripRate = 172.5;  // samples per second on the workstation
inline constexpr int kStripSamples = 296;

// Samples of the workstation's rate, counted from the record's start, whose
// time lies within the signal.
long long OutputSamples(const EcgSignal& signal);
// Whether a signal gives strips: a voltage, at a rate the resampler takes,
// long enough for one whole strip and not absurdly long.
bool GivesStrips(const EcgSignal& signal);
// Where a strip starts is counted in quarters of the workstation's samples
// from the record's start, so that strips a fraction of a sample apart
// sample each beat at instants of their own.
inline constexpr long long kQuarters = 4;
// The last quarter of a sample, counted so, whose time lies within the
// signal; -1 when none does.
long long LastQuarter(const EcgSignal& signal);
// Whole strips that follow one another from quarter first on; 0 when none
// does.
long long StripsFrom(const EcgSignal& signal, long long first);

// Hears each strip as it is finished, in order: its number from 0 (the
// first asked for is 0), its 296 values in millivolts and its baseline (the
// median). False, with a reason, stops the run.
using StripSink =
    std::function<bool(long long strip, std::span<const double> millivolts, double baseline, std::string& error)>;

// Resamples count strips of the signal, one after another, the first
// beginning at quarter first (at the nearest instant the rates allow: a
// quarter exactly at the rates of ECG records, at worst half a sample), and
// hands each to sink as it is made: one strip is held at a time.
// The progress callback hears the share done, 0 to 1. False with a reason
// when the record cannot be read or the sink refuses.
bool ResampleStrips(const EcgRecord& record, int signal, long long first, long long count,
                    const std::function<void(double)>& progress, const StripSink& sink, std::string& error);

// A strip in pixels at scale pixels per millivolt from row 128, held within
// rows 25-240, with the scale as sample 297; the number of samples held.
long long StripTrace(std::span<const double> millivolts, double baseline, int scale, SampleTrace& trace);

struct Strips {
  std::vector<SampleTrace> traces;
  long long clippedSamples = 0;
  long long clippedStrips = 0;
};

// A scale for MakeStrips: each strip takes the largest step of the scale
// ladder at which its own samples fit the trace panel.
inline constexpr int kScaleOfEachStrip = 0;

// Makes count strips of the signal, the first beginning at quarter first;
// scale is in pixels per millivolt (or kScaleOfEachStrip) and is
// stored as sample 297. The
// progress callback hears the share done, 0 to 1. False with a reason when
// the record cannot be read.
bool MakeStrips(const EcgRecord& record, int signal, long long first, long long count, int scale,
                const std::function<void(double)>& progress, Strips& out, std::string& error);
