// libsoxr, the resampler, loaded when the first strip is made: linked at
// start it brings its OpenMP runtime into every run of the workstation,
// most of which open no record.
#pragma once
#include <soxr.h>

#include <string>

struct SoxrCalls {
  decltype(&soxr_quality_spec) qualitySpec;
  decltype(&soxr_create) create;
  decltype(&soxr_process) process;
  decltype(&soxr_delete) destroy;
};

// The library's calls, loaded on the first call and kept for the run; null,
// with error set, when libsoxr cannot be loaded.
const SoxrCalls* LoadSoxr(std::string& error);
