// The seven header texts of an imported strip: what the user gave, else what
// the record says, as code page 866 cut to the 30 characters a field holds.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "formats/ecg_record.h"
#include "records.h"

// The texts the user gave on the command line, in UTF-8; unset ones come
// from the record.
struct HeaderChoices {
  std::optional<std::string> date, time, name, sex, age, recordNumber, doctor;
};

// UTF-8 to code page 866, cut to 30 characters. False, with the character
// named in what, when code page 866 cannot hold one of them (or the text is
// not UTF-8, or holds a control character).
bool FieldText(std::string_view utf8, std::string& cp866, std::string& what);

// The header of the strip that begins `seconds` after the record's start.
// The date and time are those of the strip's start where the record says
// when it began, else the time is the strip's offset into the record. False
// with a reason naming the field when a text cannot be held.
bool StripHeader(const RecordFacts& facts, const HeaderChoices& given, double seconds, PatientHeader& out,
                 std::string& error);

// The patient and acquisition fields the record holds, as --list shows them
// after its signals: "# name: ...", one a line, each text as shown gives it
// (the caller's escaping of what must not reach a terminal raw). A record
// number that is only the record's name is not one the record holds.
std::string FactsListing(const RecordFacts& facts, const std::string& recordName,
                         std::string (*shown)(std::string_view));
