// A GDF file on the host's files: the header read once, each stretch of a
// signal read from the data records that hold it.
#include <algorithm>
#include <memory>
#include <vector>

#include "formats/fail.h"
#include "formats/gdf_header.h"
#include "formats/record_bytes.h"
#include "formats/record_files.h"

namespace {
// Data records are read at most this many bytes at a time.
constexpr long long kChunkBytes = 1 << 22;
}

bool LooksLikeGdf(const std::string& path) {
  std::string head = FileHead(path, 8);
  return head.size() == 8 && head.compare(0, 4, "GDF ") == 0 && head[4] >= '0' && head[4] <= '9';
}

bool OpenGdfRecord(const std::string& path, EcgRecord& record, std::string& error) {
  auto file = OpenForReading(path, error);
  if (!file) return false;
  std::vector<std::uint8_t> fixed(256);
  long long headerBytes = 0;
  if (!ReadAt(*file, 0, fixed)) return Fail(error, path + ": truncated in its GDF header");
  if (!GdfHeaderLength(fixed, headerBytes, error)) return Fail(error, path + ": " + error);
  if (headerBytes > file->size) return Fail(error, path + ": truncated in its GDF header");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(headerBytes));
  if (!ReadAt(*file, 0, bytes)) return Fail(error, path + ": cannot be read");
  auto header = std::make_shared<GdfHeader>();
  if (!ParseGdfHeader(bytes, file->size, *header, error)) return Fail(error, path + ": " + error);

  record = EcgRecord{};
  record.name = FileStem(path);
  for (const GdfSignal& s : header->signals) record.signals.push_back(s.signal);
  record.facts = header->facts;
  if (record.facts.recordNumber.empty()) record.facts.recordNumber = record.name;
  record.read = [file, header](int signal, long long first, std::span<double> out, std::string& err) {
    const GdfSignal& s = header->signals[static_cast<std::size_t>(signal)];
    if (first < 0 || first + static_cast<long long>(out.size()) > s.signal.length)
      return err = "samples past the end of the record", false;
    const long long perChunk = std::max(1LL, kChunkBytes / header->recordBytes);
    std::vector<std::uint8_t> records;
    std::size_t done = 0;
    while (done < out.size()) {
      const long long at = first + static_cast<long long>(done), firstRecord = at / s.perRecord;
      const long long count = std::min(perChunk, (first + static_cast<long long>(out.size()) - 1) / s.perRecord - firstRecord + 1);
      records.resize(static_cast<std::size_t>(count * header->recordBytes));
      if (!ReadAt(*file, header->headerBytes + firstRecord * header->recordBytes, records))
        return err = "the GDF file ends or cannot be read at sample " + std::to_string(at), false;
      const auto n = std::min(out.size() - done, static_cast<std::size_t>((firstRecord + count) * s.perRecord - at));
      DecodeGdfSamples(s, header->recordBytes, records, at, out.subspan(done, n));
      done += n;
    }
    const double toMillivolts = MillivoltsPer(s.signal.unit);
    for (double& v : out) v *= toMillivolts;
    return true;
  };
  return true;
}
