// The cardiogram drawn as a line, optionally paced point by point.
#pragma once
#include <cstdint>

#include "records.h"

struct Pc;

// Draws samples 1-296 two pixels apart from column 24 to 614, sample s at
// row s + base - offset (a sample of 0 is taken as 140), in the current
// colour and line style. With a nonzero delay it waits that many
// milliseconds before each of the 296 steps.
void PlotTrace(Pc& pc, const SampleTrace& trace, std::int16_t delay, std::int16_t base,
               std::int16_t offset);
