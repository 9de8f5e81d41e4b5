// The one way in to the records of today's ECG formats, for the importer and
// the record folders alike: each format is a reader that knows its files by
// their first bytes (or a WFDB record by its header) and opens them.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "formats/ecg_record.h"

struct RecordReader {
  std::string_view format;  // its short name, e.g. "WFDB", "EDF", "SCP-ECG"
  std::string_view what;    // in a sentence, e.g. "a WFDB record", "an EDF file"
  bool (*looksLike)(const std::string& path);
  // Opens path into record; false with one line naming the file and the
  // cause.
  bool (*open)(const std::string& path, EcgRecord& record, std::string& error);
  // The extensions its files carry, e.g. ".edf .bdf": a listing of a large
  // directory tells record candidates by their names, without opening the
  // other files.
  std::string_view extensions = {};
  // Whether a file named with one of those extensions is one of its records,
  // by a look at no more than its first few KB: other programs name their
  // files ".xml" or ".bdf" too, and those stay plain files. nullptr where
  // the name is enough, so that a broken header still shows as a record.
  bool (*claims)(const std::string& path) = nullptr;
};

// Every reader, in the order formats are tried.
std::span<const RecordReader> RecordReaders();
// The reader whose format path is in; nullptr when none knows it.
const RecordReader* FindRecordReader(const std::string& path);
// Opens path with its format's reader; false with one line naming the file
// and the cause (no such file, no known format, or the reader's refusal).
bool OpenRecord(const std::string& path, EcgRecord& record, std::string& error);
