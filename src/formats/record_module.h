// The readers whose libraries are large (DCMTK, libxml2 with ICU) are
// modules of their own (modules/program_module.h): velmor-dicom and
// velmor-aecg, each giving the table of calls below. The cheap looks at a
// file's first bytes stay in the program, so a listing of ordinary files
// loads neither.
//
// The table is plain C. The program carries its own copy of the C++
// runtime, while a module and the libraries it brings use the system's
// shared one: a std::string, an exception or a type made by one copy is not
// the other's business. So only C types cross: texts as bytes and a length,
// numbers, and a record the module keeps and the program holds by an opaque
// pointer. Every call catches whatever is thrown inside it.
#pragma once
#include <cstddef>
#include <string>

#include "formats/ecg_record.h"
#include "modules/program_module.h"

extern "C" {

// Raised whenever the table changes: the program refuses a module built for
// another.
constexpr int kRecordModuleVersion = 1;

// Where a call gives the program a line of error: the program's put stores
// it (replacing what was there) and throws nothing.
struct VelmorErrorSink {
  void* to;
  void (*put)(void* to, const char* text, std::size_t size);
};

// Its texts are the module's, UTF-8, valid while its record is open.
struct VelmorSignal {
  ModuleText label;
  double rate;
  long long length;
  ModuleText unit;
};

struct VelmorRecordView {
  ModuleText name;
  const VelmorSignal* signals;
  int signalCount;
  ModuleText factName, factSex, factAge, factRecordNumber, factDoctor;
  int hasStart, startHasDate;
  int startYear, startMonth, startDay, startHour, startMinute;
  double startSecond;
  int canVerify;
  ModuleText warning;
};

struct VelmorRecord;  // the module's own

struct RecordModuleCalls {
  int version;  // kRecordModuleVersion
  // Whether a file is one of the module's records (RecordReader::claims).
  int (*claims)(const char* path);
  // Opens it, filling view; null with one line naming the file and the cause.
  VelmorRecord* (*open)(const char* path, VelmorRecordView* view, VelmorErrorSink error);
  // EcgRecord::read and EcgRecord::verify of the record opened; 0 on failure.
  int (*read)(VelmorRecord* record, int signal, long long first, double* out, std::size_t count,
              VelmorErrorSink error);
  int (*verify)(VelmorRecord* record, VelmorErrorSink error);
  // Lets the record go, with what its view pointed to.
  void (*close)(VelmorRecord* record);
};
}

// The program's side: opens path through a module's table, copying the
// record out of the module's view; reading and verifying go back to the
// module, which keeps its record until the last copy of this one is gone.
bool OpenThroughModule(const RecordModuleCalls& calls, const std::string& path, EcgRecord& record,
                       std::string& error);
