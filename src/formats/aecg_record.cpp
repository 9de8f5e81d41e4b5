// An HL7 aECG document on the host's files: read whole at opening (its
// leads are lists of digits with no index into them), then served from
// memory.
#include <algorithm>
#include <memory>

#include "formats/aecg_document.h"
#include "formats/record_bytes.h"
#include "formats/record_files.h"

bool LooksLikeAecg(const std::string& path) { return LooksLikeAecgText(FileHead(path, 1 << 16)); }

bool OpenAecgRecord(const std::string& path, EcgRecord& record, std::string& error) {
  auto doc = std::make_shared<AecgDocument>();
  if (!ReadAecgFile(path, *doc, error)) return false;
  record = EcgRecord{};
  record.name = FileStem(path);
  record.signals = doc->signals;
  record.facts = doc->facts;
  if (record.facts.recordNumber.empty()) record.facts.recordNumber = record.name;
  record.read = [doc](int signal, long long first, std::span<double> out, std::string& err) {
    const auto& v = doc->samples[static_cast<std::size_t>(signal)];
    if (first < 0 || first + static_cast<long long>(out.size()) > static_cast<long long>(v.size()))
      return err = "samples past the end of the record", false;
    std::copy_n(v.begin() + first, out.size(), out.begin());
    return true;
  };
  return true;
}
