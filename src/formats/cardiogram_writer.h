// The one writer of cardiogram files (".car"), shared by the sample tool, the
// importer and the test fixtures: seven header records of 31 bytes, then 297
// sample records of 4 bytes, each a length byte and its text.
#pragma once
#include <string>
#include <string_view>

#include "records.h"

// A header field holding the first 30 bytes of a code page 866 text.
HeaderField MakeHeaderField(std::string_view cp866Text);
// The header from seven code page 866 texts in file order (date, time, name,
// sex, age, record number, doctor).
PatientHeader MakePatientHeader(std::string_view date, std::string_view time, std::string_view name,
                                std::string_view sex, std::string_view age, std::string_view recordNumber,
                                std::string_view doctor);
// The 1405 bytes of a cardiogram file. Samples are written as decimal texts;
// one that needs more than the record's three characters (below -99 or above
// 999) is out of the format, and the writer refuses it: see FitsSampleRecord.
std::string CardiogramBytes(const PatientHeader& header, const SampleTrace& trace);
bool FitsSampleRecord(int value);
// Writes every byte to the open file fd, again where a write was cut short;
// false (errno set) when one fails.
bool WriteAll(int fd, std::string_view bytes);
// Writes bytes as a new file of that name in the open directory dir
// (AT_FDCWD: the current one), never over one that exists; a file that
// could not be written whole is removed. 0, or the error number.
int WriteNewFileAt(int dir, const std::string& name, std::string_view bytes);
// Writes the file at path. Without replace an existing file is left alone and
// the write fails; with it the file is replaced in one step, so a reader never
// sees half a file. False with a reason on failure; nothing is left behind.
bool WriteCardiogram(const std::string& path, const PatientHeader& header, const SampleTrace& trace,
                     bool replace, std::string& error);
