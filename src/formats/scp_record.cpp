// An SCP-ECG record on the host's files: small (a resting ECG takes tens of
// kilobytes), so read whole, its CRCs checked and its leads decoded at
// opening, then served from memory.
#include <strings.h>

#include <memory>

#include "formats/fail.h"
#include "formats/memory_record.h"
#include "formats/record_bytes.h"
#include "formats/record_files.h"
#include "formats/scp_ecg.h"

namespace {
// Far beyond any SCP-ECG record a cart writes.
constexpr long long kMaxBytes = 64LL << 20;
}

// Its bytes, or its name: a file called ".scp" is this reader's to refuse
// with the cause, not a text column.
bool LooksLikeScp(const std::string& path) {
  std::string head = FileHead(path, 22);
  if (LooksLikeScpBytes(std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()))) return true;
  const std::size_t dot = path.rfind('.');
  return dot != std::string::npos && path.find('/', dot) == std::string::npos && IsRegularFile(path) &&
         strcasecmp(path.c_str() + dot, ".scp") == 0;
}

bool ClaimsScp(const std::string& path) {
  long long size = 0;
  if (!IsRegularFile(path, &size)) return false;
  std::string head = FileHead(path, 22);
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
  if (LooksLikeScpBytes(bytes)) return true;
  // Records written before the mark was kept in section 0's header: their
  // first section is section 0 and their record length is the file's.
  return bytes.size() == 22 && bytes[8] == 0 && bytes[9] == 0 &&
         static_cast<long long>(LeUnsigned(bytes.data() + 2, 4)) == size;
}

bool OpenScpRecord(const std::string& path, EcgRecord& record, std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(path, kMaxBytes, bytes, error)) return false;
  auto doc = std::make_shared<ScpDocument>();
  if (!ParseScp(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), *doc, error))
    return Fail(error, path + ": " + error);
  record = MemoryRecord(path, doc->signals, doc->facts, std::shared_ptr<const SignalSamples>(doc, &doc->samples));
  if (!doc->warning.empty()) record.warning = path + ": " + doc->warning;
  if (doc->hasBeats) record.beats = KeptBeats(std::move(doc->beats), std::move(doc->beatsError));
  return true;
}
