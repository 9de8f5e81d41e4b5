// The header (".hea") of a WFDB record: the record line, then one line per
// signal (or, for a multi-segment record, one line per segment), and the
// comments.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ecg_record.h"

struct WfdbSignalSpec {
  std::string file;           // the signal file, a plain name beside the header;
                              // "~" in a layout header, which has no samples
  int format = 0;             // 16, 24, 32, 61, 80, 160, 212 (0 with "~")
  int samplesPerFrame = 1;
  int skew = 0;               // frames by which this signal lags its file
  long long byteOffset = 0;   // bytes before the first sample in the file
  double gain = 200;          // ADC units per physical unit
  int baseline = 0;           // ADC value of 0 physical units
  std::string units = "mV";
  int adcZero = 0;
  std::string description;
  std::optional<int> checksum;  // the 16-bit sum of all its samples, when given
};

// One segment of a multi-segment record: a single-segment record beside the
// header, or "~" for a stretch with no signal at all.
struct WfdbSegment {
  std::string record;
  long long frames = 0;
};

struct WfdbHeader {
  std::string record;
  double frequency = 250;            // frames per second
  long long frames = 0;              // 0: as many as the files hold
  std::optional<CivilTime> start;    // base time, and date when startHasDate
  bool startHasDate = false;
  std::vector<WfdbSignalSpec> signals;  // none in a multi-segment header
  std::vector<WfdbSegment> segments;    // a multi-segment record's, in order
  int segmentSignals = 0;               // the signals a multi-segment record announces
  std::vector<std::string> comments; // without the leading "#"
};

// Parses the text of a header; false with a reason on a malformed one.
bool ParseWfdbHeader(std::string_view text, WfdbHeader& out, std::string& error);
// Age and sex from header comments: "age: 69" / "sex: M" pairs, or the
// MIT-BIH line that begins with age and sex ("69 M ...").
void WfdbCommentFacts(const std::vector<std::string>& comments, std::string& age, std::string& sex);
