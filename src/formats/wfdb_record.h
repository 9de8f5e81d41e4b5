// The pieces of a WFDB record on the host's files that its two kinds share:
// a single-segment record is read from its signal files, a multi-segment
// record from the single-segment records that are its segments.
#pragma once
#include <string>

#include "formats/ecg_record.h"
#include "formats/wfdb_header.h"

// Reads and parses the header file at headerPath; false with one line
// naming the file and the cause.
bool ReadWfdbHeader(const std::string& headerPath, WfdbHeader& header, std::string& error);
// A single-segment record from its parsed header. Its verify reads every
// sample to check the header's checksums.
bool OpenWfdbSingle(const std::string& headerPath, const WfdbHeader& header, EcgRecord& record, std::string& error);
// A multi-segment record from its parsed header: its segments, and the
// layout segment's signals when it has one.
bool OpenWfdbSegments(const std::string& headerPath, const WfdbHeader& header, EcgRecord& record, std::string& error);
