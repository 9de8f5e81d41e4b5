#include "formats/record_module_export.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

// What the program holds by its opaque pointer: the record, and the C view
// of its signals, which point into it.
struct VelmorRecord {
  EcgRecord record;
  std::vector<VelmorSignal> signals;
};

namespace {

void Put(VelmorErrorSink sink, const std::string& text) { sink.put(sink.to, text.data(), text.size()); }

// The line for what was thrown, made without allocating: what was thrown
// may be that memory ran out.
void PutThrown(VelmorErrorSink sink, const char* what) {
  char line[512];
  const int n = std::snprintf(line, sizeof line, "the reader failed: %s", what);
  sink.put(sink.to, line, n < 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof line - 1));
}

// Runs one call; anything it throws becomes a failure with its line.
template <typename Call>
int Guarded(VelmorErrorSink error, Call call) noexcept {
  try {
    return call();
  } catch (const std::exception& e) {
    PutThrown(error, e.what());
  } catch (...) {
    PutThrown(error, "an unknown error");
  }
  return 0;
}

VelmorRecordView ViewOf(const VelmorRecord& r) {
  const EcgRecord& e = r.record;
  const RecordFacts& f = e.facts;
  VelmorRecordView v{};
  v.name = ToModuleText(e.name);
  v.signals = r.signals.data();
  v.signalCount = static_cast<int>(r.signals.size());
  v.factName = ToModuleText(f.name);
  v.factSex = ToModuleText(f.sex);
  v.factAge = ToModuleText(f.age);
  v.factRecordNumber = ToModuleText(f.recordNumber);
  v.factDoctor = ToModuleText(f.doctor);
  v.hasStart = f.start.has_value();
  v.startHasDate = f.startHasDate;
  if (f.start) {
    v.startYear = f.start->year, v.startMonth = f.start->month, v.startDay = f.start->day;
    v.startHour = f.start->hour, v.startMinute = f.start->minute, v.startSecond = f.start->second;
  }
  v.canVerify = static_cast<bool>(e.verify);
  v.warning = ToModuleText(e.warning);
  return v;
}

}  // namespace

int ClaimsThroughTable(ClaimsRecordFile claims, const char* path) noexcept {
  try {
    return claims(path);
  } catch (...) {
    return 0;  // a file the reader cannot even look at is not its record
  }
}

VelmorRecord* OpenThroughTable(OpenRecordFile open, const char* path, VelmorRecordView* view,
                               VelmorErrorSink error) noexcept {
  VelmorRecord* opened = nullptr;
  Guarded(error, [&] {
    auto r = std::make_unique<VelmorRecord>();
    std::string why;
    if (!open(path, r->record, why)) {
      Put(error, why);
      return 0;
    }
    for (const EcgSignal& s : r->record.signals) r->signals.push_back({ToModuleText(s.label), s.rate, s.length, ToModuleText(s.unit)});
    *view = ViewOf(*r);
    opened = r.release();
    return 1;
  });
  return opened;
}

int ReadThroughTable(VelmorRecord* record, int signal, long long first, double* out, std::size_t count,
                     VelmorErrorSink error) noexcept {
  return Guarded(error, [&] {
    std::string why;
    if (record->record.read(signal, first, std::span<double>(out, count), why)) return 1;
    Put(error, why);
    return 0;
  });
}

int VerifyThroughTable(VelmorRecord* record, VelmorErrorSink error) noexcept {
  return Guarded(error, [&] {
    std::string why;
    if (!record->record.verify || record->record.verify(why)) return 1;
    Put(error, why);
    return 0;
  });
}

void CloseThroughTable(VelmorRecord* record) noexcept { delete record; }
