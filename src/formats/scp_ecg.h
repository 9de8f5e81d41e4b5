// SCP-ECG (EN 1064, ISO 11073-91064), the resting ECG of carts and hospital
// systems: a record of numbered sections, each with its own CRC, found
// through a pointer section. Read here: the patient and acquisition fields
// (section 1), the leads (section 3) and their rhythm data (section 6),
// stored as plain 16-bit values or Huffman-coded with the standard's default
// table or the record's own tables (section 2), as first or second
// differences, and with the reference beat (sections 4 and 5) subtracted or
// not; and the places of the QRS complexes (section 4).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/ecg_record.h"

struct ScpDocument {
  std::vector<EcgSignal> signals;           // in mV
  std::vector<std::vector<float>> samples;  // each lead's samples, in mV
  RecordFacts facts;
  std::string warning;  // how it was read where not as it says of itself
  // The QRS complexes section 4 places, where it is there, as beats of no
  // stated class ('Q'), in time order; beatsError (one line) when section
  // 4 cannot give them.
  std::vector<BeatLabel> beats;
  bool hasBeats = false;
  std::string beatsError;
};

// The record's CRC: CCITT, polynomial 0x1021, starting from 0xFFFF.
std::uint16_t ScpCrc(std::span<const std::uint8_t> bytes);
// Whether the first 22 bytes of a file are an SCP-ECG record's (its pointer
// section's header says "SCPECG").
bool LooksLikeScpBytes(std::span<const std::uint8_t> head);
// A lead's name from its code in the standard's lead table ("II", "V1",
// "aVR"); "lead N" for a code the table lacks.
std::string ScpLeadName(int code);
// Reads a whole record; false with one line's cause (naming the section).
bool ParseScp(std::span<const std::uint8_t> bytes, ScpDocument& out, std::string& error);
