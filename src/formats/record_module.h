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

// Raised whenever the table changes: the program refuses a module built for
// another.
constexpr int kRecordModuleVersion = 3;

// The record's parts as they cross, generated from these lists (a field
// added to the record is one edit here). Its texts are the module's, UTF-8,
// valid while its record is open.
#define VELMOR_SIGNAL_FIELDS(X, T) X(T, label, label) X(T, rate, rate) X(T, length, length) X(T, unit, unit)
VELMOR_MIRROR(VelmorSignal, EcgSignal, VELMOR_SIGNAL_FIELDS)
#define VELMOR_CIVIL_TIME_FIELDS(X, T) \
  X(T, year, year) X(T, month, month) X(T, day, day) X(T, hour, hour) X(T, minute, minute) X(T, second, second)
VELMOR_MIRROR(VelmorCivilTime, CivilTime, VELMOR_CIVIL_TIME_FIELDS)
#define VELMOR_RECORD_FACTS_FIELDS(X, T)                                                                   \
  X(T, name, name) X(T, sex, sex) X(T, age, age) X(T, recordNumber, recordNumber) X(T, doctor, doctor) \
  X(T, start, start) X(T, startHasDate, startHasDate)
VELMOR_MIRROR(VelmorRecordFacts, RecordFacts, VELMOR_RECORD_FACTS_FIELDS)
#define VELMOR_BEAT_FIELDS(X, T) X(T, seconds, seconds) X(T, label, label)
VELMOR_MIRROR(VelmorBeat, BeatLabel, VELMOR_BEAT_FIELDS)
// The record's own fields; its signals, whether it can be verified and
// whether it carries beat labels cross beside them.
#define VELMOR_RECORD_FIELDS(X, T) X(T, name, name) X(T, facts, facts) X(T, warning, warning)

extern "C" {

struct VelmorRecordView {
  VELMOR_RECORD_FIELDS(VELMOR_MIRROR_MEMBER, EcgRecord)
  const VelmorSignal* signals;
  int signalCount;
  int canVerify;
  int hasBeats;
};

struct VelmorRecord;  // the module's own

struct RecordModuleCalls {
  int version;  // kRecordModuleVersion
  // Whether a file is one of the module's records (RecordReader::claims).
  int (*claims)(const char* path);
  // Opens it, filling view; null with one line naming the file and the cause.
  VelmorRecord* (*open)(const char* path, VelmorRecordView* view, ModuleSink error);
  // EcgRecord::read and EcgRecord::verify of the record opened; 0 on failure.
  int (*read)(VelmorRecord* record, int signal, long long first, double* out, std::size_t count,
              ModuleSink error);
  int (*verify)(VelmorRecord* record, ModuleSink error);
  // EcgRecord::beats: the labels, held by the record until the next call or
  // its close; 0 with one line on damaged annotations.
  int (*beats)(VelmorRecord* record, const VelmorBeat** beats, std::size_t* count, ModuleSink error);
  // Lets the record go, with what its view pointed to.
  void (*close)(VelmorRecord* record);
};
}

// The program's side: opens path through a module's table, copying the
// record out of the module's view; reading and verifying go back to the
// module, which keeps its record until the last copy of this one is gone.
bool OpenThroughModule(const RecordModuleCalls& calls, const std::string& path, EcgRecord& record,
                       std::string& error);
