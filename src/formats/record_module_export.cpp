#include "formats/record_module_export.h"

#include <memory>
#include <vector>

// What the program holds by its opaque pointer: the record, the C view of
// its signals, which point into it, and of the beat labels last read.
struct VelmorRecord {
  EcgRecord record;
  std::vector<VelmorSignal> signals;
  std::vector<VelmorBeat> beats;
};

namespace {

constexpr ModuleFailure kReaderFailed{"the reader failed", "an unknown error"};

VelmorRecordView ViewOf(const VelmorRecord& r) {
  VelmorRecordView c{};
  const EcgRecord& value = r.record;
  VELMOR_RECORD_FIELDS(VELMOR_MIRROR_TO, EcgRecord)
  c.signals = r.signals.data();
  c.signalCount = static_cast<int>(r.signals.size());
  c.canVerify = static_cast<bool>(value.verify);
  c.hasBeats = static_cast<bool>(value.beats);
  return c;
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
                               ModuleSink error) noexcept {
  VelmorRecord* opened = nullptr;
  GuardedCall(error, kReaderFailed, [&] {
    auto r = std::make_unique<VelmorRecord>();
    std::string why;
    if (!open(path, r->record, why)) {
      Put(error, why);
      return 0;
    }
    r->signals.resize(r->record.signals.size());
    for (std::size_t i = 0; i < r->signals.size(); ++i) MirrorTo(r->record.signals[i], r->signals[i]);
    *view = ViewOf(*r);
    opened = r.release();
    return 1;
  });
  return opened;
}

int ReadThroughTable(VelmorRecord* record, int signal, long long first, double* out, std::size_t count,
                     ModuleSink error) noexcept {
  return GuardedCall(error, kReaderFailed, [&] {
    std::string why;
    if (record->record.read(signal, first, std::span<double>(out, count), why)) return 1;
    Put(error, why);
    return 0;
  });
}

int VerifyThroughTable(VelmorRecord* record, ModuleSink error) noexcept {
  return GuardedCall(error, kReaderFailed, [&] {
    std::string why;
    if (!record->record.verify || record->record.verify(why)) return 1;
    Put(error, why);
    return 0;
  });
}

int BeatsThroughTable(VelmorRecord* record, const VelmorBeat** beats, std::size_t* count, ModuleSink error) noexcept {
  *beats = nullptr;
  *count = 0;
  return GuardedCall(error, kReaderFailed, [&] {
    std::vector<BeatLabel> read;
    std::string why;
    if (record->record.beats && !record->record.beats(read, why)) {
      Put(error, why);
      return 0;
    }
    record->beats.assign(read.size(), {});
    for (std::size_t i = 0; i < read.size(); ++i) MirrorTo(read[i], record->beats[i]);
    *beats = record->beats.data();
    *count = record->beats.size();
    return 1;
  });
}

void CloseThroughTable(VelmorRecord* record) noexcept { delete record; }
