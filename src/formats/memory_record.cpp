#include "formats/memory_record.h"

#include <algorithm>

#include "formats/record_bytes.h"

EcgRecord MemoryRecord(const std::string& path, std::vector<EcgSignal> signals, RecordFacts facts,
                       std::shared_ptr<const SignalSamples> samples) {
  EcgRecord record;
  record.name = FileStem(path);
  record.signals = std::move(signals);
  record.facts = std::move(facts);
  if (record.facts.recordNumber.empty()) record.facts.recordNumber = record.name;
  record.read = [samples](int signal, long long first, std::span<double> out, std::string& err) {
    const auto& v = (*samples)[static_cast<std::size_t>(signal)];
    if (first < 0 || first + static_cast<long long>(out.size()) > static_cast<long long>(v.size()))
      return err = "samples past the end of the record", false;
    std::copy_n(v.begin() + first, out.size(), out.begin());
    return true;
  };
  return record;
}
