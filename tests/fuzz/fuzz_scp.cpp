// libFuzzer target: the SCP-ECG reader, from a file's bytes through its
// sections to every lead's samples. Mutated bytes almost never keep their
// CRCs, so an input whose first byte is odd has its record length and
// every CRC made right first: the fuzzer then reaches what lies behind
// them (pointers, fields, Huffman codes, reference beats).
#include <string>

#include "formats/record_bytes.h"
#include "formats/record_files.h"
#include "formats/scp_ecg.h"
#include "fuzz/fuzz_record.h"

namespace {
void PutCrc(std::string& b, std::size_t at, std::size_t length) {
  auto* p = reinterpret_cast<std::uint8_t*>(b.data());
  const std::uint16_t crc = ScpCrc(std::span<const std::uint8_t>(p + at + 2, length - 2));
  p[at] = static_cast<std::uint8_t>(crc & 0xFF);
  p[at + 1] = static_cast<std::uint8_t>(crc >> 8);
}

// The record length, each section's CRC the pointer section reaches, then
// the record's CRC, as a writer would have made them.
void Reseal(std::string& b) {
  if (b.size() < 22) return;
  auto* p = reinterpret_cast<std::uint8_t*>(b.data());
  for (int i = 0; i < 4; ++i) p[2 + i] = static_cast<std::uint8_t>(b.size() >> (8 * i));
  const std::size_t pointers = LeUnsigned(p + 10, 4);
  for (std::size_t at = 22; at + 10 <= 6 + pointers && at + 10 <= b.size(); at += 10) {
    const std::size_t length = LeUnsigned(p + at + 2, 4), index = LeUnsigned(p + at + 6, 4);
    if (index >= 7 && length >= 16 && index - 1 + length <= b.size() && index != 7) PutCrc(b, index - 1, length);
  }
  if (pointers >= 16 && 6 + pointers <= b.size()) PutCrc(b, 6, pointers);
  PutCrc(b, 0, b.size());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size > 0 && (data[0] & 1)) Reseal(bytes);
  fuzzing::OpenAndRead(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), OpenScpRecord,
                       LooksLikeScp);
  return 0;
}
