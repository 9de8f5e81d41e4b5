// The fixed header of an EDF or BDF file read as text, for what EDFlib
// leaves out or refuses: the data record's duration at the full precision
// of its field, and a file tagged "EDF+C" that holds no annotation signal,
// which is plain EDF read here.
#pragma once
#include <memory>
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
// A file tagged EDF+ (or BDF+) continuous that holds no annotation signal
// opened as plain EDF, with the one line of warning that says so; false,
// leaving record alone, for any other file.
bool OpenTaggedPlusAsPlain(const std::string& path, const EdfHeader& header, std::shared_ptr<OpenFile> file,
                           EcgRecord& record);
// Opens the file as plain EDF (or BDF) from its header: its signals, its
// patient and recording fields, its start.
void OpenPlainEdf(const std::string& path, const EdfHeader& header, std::shared_ptr<OpenFile> file,
                  EcgRecord& record);
