// Cutting a signal into the workstation's strips: 296 samples at 172.5 per
// second, resampled with an anti-aliasing filter, in pixels from a baseline.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "formats/ecg_record.h"
#include "records.h"

inline constexpr double kStripRate = 172.5;  // samples per second on the workstation
inline constexpr int kStripSamples = 296;
inline constexpr int kBaselineRow = 128;
// The rows a sample may take so that the trace stays inside the trace panel
// of both measurement screens (drawn at sample + 150 within rows 175-390).
inline constexpr int kLowestSample = 25, kHighestSample = 240;

// Samples of the workstation's rate, counted from the record's start, whose
// time lies within the signal.
long long OutputSamples(const EcgSignal& signal);
// Whole strips that fit from output sample first on; 0 when none does.
long long StripsFrom(const EcgSignal& signal, long long first);

struct Strips {
  std::vector<SampleTrace> traces;
  long long clippedSamples = 0;
  long long clippedStrips = 0;
};

// Makes count strips of the signal, the first beginning at output sample
// first; scale is in pixels per millivolt and is stored as sample 297. The
// progress callback hears the share done, 0 to 1. False with a reason when
// the record cannot be read.
bool MakeStrips(const EcgRecord& record, int signal, long long first, long long count, int scale,
                const std::function<void(double)>& progress, Strips& out, std::string& error);
