// An HL7 aECG document on the host's files: read whole at opening (its
// leads are lists of digits with no index into them), then served from
// memory. The velmor-aecg module (formats/record_module.h).
#include <memory>

#include "formats/aecg_document.h"
#include "formats/memory_record.h"
#include "formats/record_bytes.h"
#include "formats/record_module_export.h"
#include "modules/program_module.h"

namespace {

// 8 KB leaves room for the declaration, a long comment and the root
// element's namespace and schema attributes.
bool ClaimsAecgFile(const std::string& path) { return IsAecgRoot(FileHead(path, 8 << 10)); }

bool OpenAecgFile(const std::string& path, EcgRecord& record, std::string& error) {
  auto doc = std::make_shared<AecgDocument>();
  if (!ReadAecgFile(path, *doc, error)) return false;
  record = MemoryRecord(path, doc->signals, doc->facts, std::shared_ptr<const SignalSamples>(doc, &doc->samples));
  if (doc->hasBeats) record.beats = KeptBeats(std::move(doc->beats), std::move(doc->beatsError));
  return true;
}

}  // namespace

VELMOR_MODULE_TABLE((RecordModuleTable<ClaimsAecgFile, OpenAecgFile>::calls))
