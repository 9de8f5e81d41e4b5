// A record module's side of its table (formats/record_module.h): the
// module's two C++ calls, claims and open, wrapped so that nothing but C
// types leaves the module, and nothing thrown inside it.
#pragma once
#include <string>

#include "formats/ecg_record.h"
#include "formats/record_module.h"

using ClaimsRecordFile = bool (*)(const std::string& path);
using OpenRecordFile = bool (*)(const std::string& path, EcgRecord& record, std::string& error);

int ClaimsThroughTable(ClaimsRecordFile claims, const char* path) noexcept;
VelmorRecord* OpenThroughTable(OpenRecordFile open, const char* path, VelmorRecordView* view,
                               ModuleSink error) noexcept;
int ReadThroughTable(VelmorRecord* record, int signal, long long first, double* out, std::size_t count,
                     ModuleSink error) noexcept;
int VerifyThroughTable(VelmorRecord* record, ModuleSink error) noexcept;
int BeatsThroughTable(VelmorRecord* record, const VelmorBeat** beats, std::size_t* count, ModuleSink error) noexcept;
void CloseThroughTable(VelmorRecord* record) noexcept;

// The table of a module whose calls are Claims and Open.
template <ClaimsRecordFile Claims, OpenRecordFile Open>
struct RecordModuleTable {
  static int claims(const char* path) { return ClaimsThroughTable(Claims, path); }
  static VelmorRecord* open(const char* path, VelmorRecordView* view, ModuleSink error) {
    return OpenThroughTable(Open, path, view, error);
  }
  static constexpr RecordModuleCalls calls{kRecordModuleVersion, claims,           open,
                                           ReadThroughTable,     VerifyThroughTable, BeatsThroughTable,
                                           CloseThroughTable};
};
