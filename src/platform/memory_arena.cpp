#include "platform/memory_arena.h"

#include "platform/pc.h"

namespace {
// Blocks are handed out in whole 8-byte units, as a DOS heap manager does.
constexpr std::size_t kGranule = 8;
std::size_t RoundUp(std::size_t n) { return (n + kGranule - 1) / kGranule * kGranule; }
}  // namespace

void InitArena(MemoryArena& arena, std::size_t size) {
  arena.bytes = ZeroedBytes(size / kGranule * kGranule);
  arena.blocks.clear();
}

std::span<std::uint8_t> GetMem(Pc& pc, std::size_t size, std::source_location where) {
  auto& a = pc.heap;
  // More than the whole arena can never be met (and must not wrap round in
  // the rounding below).
  if (size > a.bytes.size()) RunError(pc, 203, where);
  std::size_t need = RoundUp(size == 0 ? 1 : size);
  std::size_t start = 0;
  for (auto [offset, length] : a.blocks) {
    if (offset - start >= need) break;
    start = offset + length;
  }
  if (start + need > a.bytes.size()) RunError(pc, 203, where);
  a.blocks.emplace(start, need);
  return {a.bytes.data() + start, size};
}

void FreeMem(Pc& pc, std::span<std::uint8_t> block) {
  if (block.data() == nullptr) return;
  pc.heap.blocks.erase(static_cast<std::size_t>(block.data() - pc.heap.bytes.data()));
}

std::size_t MemAvail(const Pc& pc) {
  std::size_t used = 0;
  for (auto [offset, length] : pc.heap.blocks) used += length;
  return pc.heap.bytes.size() - used;
}
