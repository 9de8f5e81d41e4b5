// The readers whose libraries are large (DCMTK, libxml2 with ICU) are
// modules of their own (modules/program_module.h): velmor-dicom and
// velmor-aecg, each giving these two calls. The cheap looks at a file's
// first bytes stay in the program, so a listing of ordinary files loads
// neither.
#pragma once
#include <string>

#include "formats/ecg_record.h"

struct RecordModuleCalls {
  // Whether a file is one of the module's records (RecordReader::claims).
  bool (*claims)(const std::string& path);
  // Opens it; false with one line naming the file and the cause.
  bool (*open)(const std::string& path, EcgRecord& record, std::string& error);
};
