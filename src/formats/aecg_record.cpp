// An HL7 aECG document on the host's files: read whole at opening (its
// leads are lists of digits with no index into them), then served from
// memory.
#include <memory>

#include "formats/aecg_document.h"
#include "formats/memory_record.h"
#include "formats/record_bytes.h"
#include "formats/record_files.h"

bool LooksLikeAecg(const std::string& path) { return LooksLikeAecgText(FileHead(path, 1 << 16)); }

// 8 KB leaves room for the declaration, a long comment and the root
// element's namespace and schema attributes.
bool ClaimsAecg(const std::string& path) { return IsAecgRoot(FileHead(path, 8 << 10)); }

bool OpenAecgRecord(const std::string& path, EcgRecord& record, std::string& error) {
  auto doc = std::make_shared<AecgDocument>();
  if (!ReadAecgFile(path, *doc, error)) return false;
  record = MemoryRecord(path, doc->signals, doc->facts, std::shared_ptr<const SignalSamples>(doc, &doc->samples));
  return true;
}
