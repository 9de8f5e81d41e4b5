// GDF (the general data format for biosignals, versions 1 and 2): its
// headers read from bytes, and the samples of one signal decoded from whole
// data records.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/ecg_record.h"

struct GdfSignal {
  EcgSignal signal;
  int type = 0;             // GDF data type: 1-8 integers, 16/17 floats, 255+n and 511+n bit fields
  int bits = 0;             // bits a sample takes
  long long perRecord = 0;  // samples in one data record
  long long bitOffset = 0;  // where its samples begin in a data record
  double offset = 0, gain = 1;  // physical = offset + gain * digital, in the signal's unit
};

struct GdfHeader {
  double version = 0;
  long long headerBytes = 0;  // the fixed, variable and tagged headers
  long long records = 0;      // -1: unknown, to be taken from the file's size
  long long recordBytes = 0;
  double recordSeconds = 0;
  std::vector<GdfSignal> signals;
  RecordFacts facts;
};

// The fixed header's 256 bytes: how long the whole header is (so the caller
// can read the rest).
bool GdfHeaderLength(std::span<const std::uint8_t> fixed, long long& headerBytes, std::string& error);
// The whole header; fileBytes fixes an unknown number of data records and
// must hold every record the header counts.
bool ParseGdfHeader(std::span<const std::uint8_t> header, long long fileBytes, GdfHeader& out, std::string& error);
// Samples [first, first + out.size()) of one signal in its unit, from the
// bytes of the data records that hold them, beginning with data record
// first / perRecord.
void DecodeGdfSamples(const GdfSignal& s, long long recordBytes, std::span<const std::uint8_t> records, long long first,
                      std::span<double> out);
