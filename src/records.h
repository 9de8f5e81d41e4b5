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

struct MeasuredValues {
  std::array<int, kDurations> durationPixels{};
  std::array<double, kDurations> durationSeconds{};
  std::array<std::string, kDurations> DurationText;
  std::array<int, kAmplitudes> amplitudeUnits{};
  std::array<double, kAmplitudes> amplitudeMillivolts{};
  std::array<std::string, kAmplitudes> AmplitudeText;
  int pulse = 0;
  std::string PulseText;  // at most 3 characters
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
