// What the importer needs of any ECG record, whatever file it came from: its
// signals, the facts about the patient and the examination it holds, and a
// way to read a stretch of one signal in millivolts.
#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/beat_labels.h"

struct EcgSignal {
  std::string label;    // as the record names it
  double rate = 0;      // samples per second
  long long length = 0; // samples in the record
  std::string unit;     // of its physical values, e.g. "mV" or "uV"
};

// A civil date and time, without a time zone.
struct CivilTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0;
};

// Header texts the record offers as defaults, in UTF-8; empty where it has
// none, but for the record number, which falls back to the record's name.
struct RecordFacts {
  std::string name, sex, age, recordNumber, doctor;
  std::optional<CivilTime> start;  // when the record began
  bool startHasDate = false;       // false: only the time of day is known
};

// Reads samples [first, first + out.size()) of one signal into out, in
// millivolts; false with a reason when the record cannot give them.
using SignalReader = std::function<bool(int signal, long long first, std::span<double> out, std::string& error)>;

struct EcgRecord {
  std::string name;  // the record's own name, e.g. a WFDB record or a file stem
  std::vector<EcgSignal> signals;
  RecordFacts facts;
  SignalReader read;
  // Checks what only reading the whole record shows (a WFDB header's
  // checksums); false with one line naming the file and the signal. Empty
  // where the format gives nothing to check.
  std::function<bool(std::string& error)> verify;
  // Reads the record's own beat labels, where it carries them (a WFDB
  // record's ".atr" file); empty where it has none. False with one line on
  // a damaged annotation file: the record is still read, without labels.
  using BeatsReader = std::function<bool(std::vector<BeatLabel>& beats, std::string& error)>;
  BeatsReader beats;
  // How the file was read where that is not as it says of itself (an EDF+
  // file read as plain EDF), for one line of warning; empty as a rule.
  std::string warning;
};

// EcgRecord::beats of labels read with the record's file: them, or false
// with error, one line, where that is not empty (a damaged annotation).
EcgRecord::BeatsReader KeptBeats(std::vector<BeatLabel> beats, std::string error);


// Whole years from a birth date to a day; empty when that is no age.
std::string AgeInYears(const CivilTime& birth, const CivilTime& at);

// The largest voltage a sample may stand for. An ECG lead reads a few
// millivolts; a value beyond a kilovolt says the record's calibration (a
// gain, a physical range, a sensitivity) is wrong, and it could not be
// drawn, whatever the scale.
inline constexpr double kMaxMillivolts = 1e6;
// The sampling rates a record may give, a second: a record with a signal
// outside them is refused as a whole.
inline constexpr double kMinRate = 1, kMaxRate = 100000;

// The signal chosen by name or by number from 1, or by its folder's name;
// with an empty choice the first lead it recognises: II, then MLII, then
// the first signal. -1 when nothing matches.
int ChooseSignal(const EcgRecord& record, const std::string& choice);
// The folder name of a signal that is one of the twelve standard leads,
// whatever the format calls it ("Lead aVR", "MDC_ECG_LEAD_AVR", "aVR" all
// give "AVR"), with its group's first three letters after a point for a
// lead of a further group ("Lead II (MEDIAN BEAT)" gives "II.MED"); empty
// for any other label.
std::string LeadFolderName(std::string_view label);
// The factor that turns a unit of voltage ("mV", "uV", "µV", "V", "nV") into
// millivolts; 0 for a unit that is not a voltage. No unit is taken as "mV".
double MillivoltsPer(std::string_view unit);
