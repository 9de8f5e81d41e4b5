// The records that live for the whole run: plain data every app layer may
// include. All texts are code page 866 bytes.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/cp866.h"

// A header field exactly as the cardiogram file stores it: a length byte and
// 30 character bytes (those past the length are filler).
struct HeaderField {
  std::uint8_t length = 0;
  std::array<char, 30> chars{};
  std::string Text() const { return std::string(chars.data(), length > 30 ? 30 : length); }
};

struct PatientHeader {
  HeaderField Date, Time, Name, Sex, Age, RecordNumber, Doctor;
};

struct ConfirmedHeader {
  std::string Time, Date, Name, Sex, Age, RecordNumber, Doctor;  // up to 255 each
};

// Samples 1-296 are the trace, 297 the amplitude scale in pixels per
// millivolt; index 0 is unused so the numbers read as they are meant.
struct SampleTrace {
  std::array<std::int16_t, 298> s{};
};

inline constexpr int kDurations = 4;   // P-Q, QRS, Q-T, R-R
inline constexpr int kAmplitudes = 5;  // P, Q, R, S, T

// The results of one analysis. Durations in the order P-Q, QRS, Q-T, R-R;
// amplitudes in the order P, Q, R, S, T. The texts are what the screens and
// the report show.
struct MeasuredValues {
  std::array<std::int16_t, kDurations> DurationPixels{};  // end column minus start column
  std::array<double, kDurations> DurationSeconds{};
  std::array<std::string, kDurations> DurationText;
  std::array<std::int16_t, kAmplitudes> AmplitudeDelta{};  // isoline level minus maximum level
  std::array<double, kAmplitudes> AmplitudeMillivolts{};
  std::array<std::string, kAmplitudes> AmplitudeText;
  double Pulse = 0;      // beats per minute
  std::string PulseText;  // at most 3 characters
};

// Where a cursor stood when a mark was set: its column, the row at which the
// sample it took its level from is drawn (level + 150), and that sample.
struct CursorMark {
  int column = 0, row = 0, sample = 0;
};

// The two marks of one measurement: start and end of an interval, isoline
// and maximum of an amplitude. Not taken when the measurement was skipped.
struct MarkPair {
  bool taken = false;
  CursorMark first, second;
};

// What the measuring screens work on: the trace being measured, its scale,
// the values measured so far, and whether the user is going on or has left.
struct Measurement {
  SampleTrace trace;
  std::int16_t AmplitudeScale = 0;  // pixels per millivolt, from the trace's last sample
  MeasuredValues values;
  bool GoOn = true;
  std::string CardiogramPath;  // the file the trace came from
  std::array<MarkPair, kDurations> DurationMarks;
  std::array<MarkPair, kAmplitudes> AmplitudeMarks;
};

struct ChooserSettings {
  std::uint8_t Left = 4, Right = 73, Top = 3, Bottom = 19;
  std::uint8_t WindowAttr = 0x1F, HighlightAttr = 0x39;
  std::string Mask;  // up to 14 characters
  std::uint16_t SearchAttr = 0x37;
  std::uint8_t ReturnHome = 1;
};

// Five menu slots, numbered from 1 (slot 0 unused); the main menu and the
// confirm menu share them.
using MenuItems = std::array<std::string, 6>;
