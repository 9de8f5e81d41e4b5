// What an EDF or BDF file says of itself (its kind, patient and recording
// fields, start and signals), however it was read, and the one way an
// EcgRecord is made of it: EDFlib's reading on the desktop and the reading
// of the file's own bytes in the page give the same record, and refuse the
// same files with the same words.
#pragma once
#include <string>
#include <vector>

#include "formats/ecg_record.h"

struct EdfFacts {
  bool plus = false;  // EDF+ or BDF+: the patient and recording fields hold subfields
  // Plain EDF's two free texts.
  std::string patient, recording;
  // EDF+'s subfields, as EDFlib gives them.
  std::string patientName, gender, patientCode, adminCode, technician;
  int birthYear = 0, birthMonth = 0, birthDay = 0;  // 0: unknown
  CivilTime start;
  double recordSeconds = 0;  // a data record's duration
  struct Signal {
    std::string label, unit;
    double physicalMin = 0, physicalMax = 0;
    long long perRecord = 0, inFile = 0;  // samples
  };
  std::vector<Signal> signals;  // the ordinary signals; annotation signals are left out
};

// The causes EDFlib names when it refuses a file, as both readings say them.
inline constexpr const char* kEdfFormatErrors = "not a valid EDF file (its header or size is wrong)";
inline constexpr const char* kEdfReadError = "cannot be read, or too short for an EDF header";
inline constexpr const char* kEdfDiscontinuous = "a discontinuous EDF+D file; only continuous files can be imported";

// The record's signals and facts; false, with one line naming the file, for
// a file with no signal or a calibration no trace can show. record.read is
// left to the caller.
bool DescribeEdfRecord(const std::string& path, const EdfFacts& facts, EcgRecord& record, std::string& error);
