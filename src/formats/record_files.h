// Opening the records the importer reads, each kind by its own reader.
#pragma once
#include <string>

#include "formats/ecg_record.h"

// A WFDB record, given as its ".hea" file or as its path without extension.
bool OpenWfdbRecord(const std::string& path, EcgRecord& record, std::string& error);
// An EDF or EDF+ file (BDF and BDF+ too), read through EDFlib.
bool OpenEdfRecord(const std::string& path, EcgRecord& record, std::string& error);
// A plain text column: one value in millivolts a line; blank lines and lines
// that begin with "#" are skipped.
bool OpenTextColumn(const std::string& path, double rate, EcgRecord& record, std::string& error);
// A GDF file, versions 1 and 2.
bool OpenGdfRecord(const std::string& path, EcgRecord& record, std::string& error);
// An HL7 aECG document (XML).
bool OpenAecgRecord(const std::string& path, EcgRecord& record, std::string& error);
// An SCP-ECG record.
bool OpenScpRecord(const std::string& path, EcgRecord& record, std::string& error);
// Whether path (or path + ".hea") is a WFDB header, and whether a file begins
// as an EDF or BDF header does.
bool LooksLikeWfdb(const std::string& path);
bool LooksLikeEdf(const std::string& path);
bool LooksLikeGdf(const std::string& path);
bool LooksLikeAecg(const std::string& path);
bool LooksLikeScp(const std::string& path);
// Whether a file named as a record of its format is one, by its first few
// KB: what a listing of the host's files shows as a record folder. An
// ".edf" file is meant as a record whatever it holds; a ".bdf" one (also a
// bitmap font's name) only when it begins as a BDF header does. An ".xml"
// file only when its root element is an HL7 v3 AnnotatedECG; an ".scp" one
// when it carries the SCP-ECG mark, or its first section is section 0 and
// its stated length is the file's.
bool ClaimsEdf(const std::string& path);
bool ClaimsAecg(const std::string& path);
bool ClaimsScp(const std::string& path);
