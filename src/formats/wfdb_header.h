// The header (".hea") of a single-segment WFDB record: the record line, one
// line per signal, and the comments.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ecg_record.h"

struct WfdbSignalSpec {
  std::string file;           // the signal file, a plain name beside the header
  int format = 0;             // 16, 24, 32, 61, 80, 160, 212
  int samplesPerFrame = 1;
  int skew = 0;               // frames by which this signal lags its file
  long long byteOffset = 0;   // bytes before the first sample in the file
  double gain = 200;          // ADC units per physical unit
  int baseline = 0;           // ADC value of 0 physical units
  std::string units = "mV";
  int adcZero = 0;
  std::string description;
};

struct WfdbHeader {
  std::string record;
  double frequency = 250;            // frames per second
  long long frames = 0;              // 0: as many as the files hold
  std::optional<CivilTime> start;    // base time, and date when startHasDate
  bool startHasDate = false;
  std::vector<WfdbSignalSpec> signals;
  std::vector<std::string> comments; // without the leading "#"
};

// Parses the text of a header; false with a reason on a malformed one.
bool ParseWfdbHeader(std::string_view text, WfdbHeader& out, std::string& error);
// Age and sex from header comments: "age: 69" / "sex: M" pairs, or the
// MIT-BIH line that begins with age and sex ("69 M ...").
void WfdbCommentFacts(const std::vector<std::string>& comments, std::string& age, std::string& sex);
