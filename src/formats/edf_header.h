// The fixed header of an EDF or BDF file read as text, for what EDFlib
// leaves out or refuses: the data record's duration at the full precision
// of its field, and a file tagged "EDF+C" that holds no annotation signal,
// which is plain EDF read here.
#pragma once
#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formats/ecg_record.h"
#include "formats/record_bytes.h"

struct EdfHeader {
  std::string patient, recording, reserved;
  CivilTime start;
  long long headerBytes = 0, records = 0;  // records: -1 while unknown
  double duration = 0;                     // seconds a data record lasts
  int sampleBytes = 2;                     // 2 in EDF, 3 in BDF
  struct Signal {
    std::string label, unit;
    double physicalMin = 0, physicalMax = 0;
    long long digitalMin = 0, digitalMax = 0, samples = 0;  // samples: per data record
  };
  std::vector<Signal> signals;
};

// Reads and checks the header's fields; false with a reason.
bool ReadEdfHeader(const OpenFile& file, EdfHeader& out, std::string& error);
// Tagged EDF+ (or BDF+) continuous, with no annotation signal: EDFlib
// refuses such a file, though its signals are plain EDF's.
bool PlusWithoutAnnotations(const EdfHeader& header);
// Where a signal's samples lie in a file of data records.
struct EdfSignalPlace {
  long long headerBytes = 0, recordBytes = 0, records = 0;
  int sampleBytes = 2;
  long long offset = 0, perRecord = 0;  // within a data record
};

// Reads samples [first, first + out.size()) of a signal, each digital value
// made physical by toPhysical; whole data records are read a block at a
// time and the signal's stretch of each taken from it. False with a reason.
template <typename ToPhysical>
bool ReadEdfSamples(const OpenFile& file, const EdfSignalPlace& at, long long first, std::span<double> out,
                    ToPhysical toPhysical, std::string& err) {
  const long long n = at.perRecord;
  if (first < 0 || first + static_cast<long long>(out.size()) > n * at.records)
    return err = "samples past the end of the record", false;
  const long long perBlock = std::max(1LL, (1LL << 20) / at.recordBytes);
  const long long last = (first + static_cast<long long>(out.size()) - 1) / n + 1;
  std::vector<std::uint8_t> block;
  for (std::size_t done = 0; done < out.size();) {
    const long long from = first + static_cast<long long>(done), r0 = from / n;
    const long long r1 = std::min(at.records, std::min(r0 + perBlock, last));
    block.resize(static_cast<std::size_t>((r1 - r0) * at.recordBytes));
    if (!ReadAt(file, at.headerBytes + r0 * at.recordBytes, block))
      return err = "the EDF file ends or cannot be read at sample " + std::to_string(from), false;
    for (long long k = from; k < r1 * n && done < out.size(); ++k, ++done) {
      const std::uint8_t* p = block.data() + (k / n - r0) * at.recordBytes + at.offset + (k % n) * at.sampleBytes;
      out[done] = toPhysical(LeSigned(p, at.sampleBytes));
    }
  }
  return true;
}

// A file tagged EDF+ (or BDF+) continuous that holds no annotation signal
// opened as plain EDF, with the one line of warning that says so; false,
// leaving record alone, for any other file.
bool OpenTaggedPlusAsPlain(const std::string& path, const EdfHeader& header, std::shared_ptr<OpenFile> file,
                           EcgRecord& record);
// Opens the file as plain EDF (or BDF) from its header: its signals, its
// patient and recording fields, its start.
void OpenPlainEdf(const std::string& path, const EdfHeader& header, std::shared_ptr<OpenFile> file,
                  EcgRecord& record);
