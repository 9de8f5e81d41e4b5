// The report file: the confirmed patient data and the nine measured values
// as 20 lines of text in code page 866, written to the current directory.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "records.h"

struct Pc;

// The report's file name: the record number with ".inf". Every character
// that would make it a path or that a file name cannot hold becomes "_", so
// the report always lands in the current directory.
std::string ReportFileName(std::string_view recordNumber);
// The 20 lines, each ending in CR LF.
std::string ReportText(const ConfirmedHeader& header, const MeasuredValues& values);
// Writes the report whole or stops the program with the run-time error of
// what failed. It is written to a temporary file first and moved over the
// old report once closed, so a failure never leaves half a report where a
// whole one was. A report never replaces one written for another record
// whose number gives the same name: it takes the next free alias of that
// name instead. Returns the name written.
std::string WriteReport(Pc& pc, const ConfirmedHeader& header, const MeasuredValues& values);

// The name a file kept for one record takes: name itself, else the first of
// its aliases (for 7_98.inf: 7_98~1.inf, 7_98~2.inf, ...) that heldByAnother
// finds free or this record's own. The report takes its name so, and so does
// what is kept beside it.
std::string FreeAlias(const std::string& name, const std::function<bool(const std::string&)>& heldByAnother);

// The temporary files a report is written through (stem "VELMR"), and those
// of files kept beside it: in the current directory, the stem, three digits,
// ".TMP". A run killed while writing leaves one behind.
inline constexpr std::string_view kReportTemporaryStem = "VELMR";
std::string TemporaryName(std::string_view stem, int n);
// Whether a host name is exactly such a name.
bool IsTemporaryName(std::string_view stem, std::string_view hostName);
