// The program's dynamic memory: a fixed-size arena like the free conventional
// memory of a DOS PC. Exhaustion stops the program with run-time error 203.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <source_location>
#include <span>
#include <vector>

#include "platform/zeroed_memory.h"

struct Pc;

inline constexpr std::size_t kDefaultHeapBytes = 512000;

struct MemoryArena {
  ZeroedBytes bytes;  // a page counts once the program has used it
  std::map<std::size_t, std::size_t> blocks;  // offset -> size, in use
};

void InitArena(MemoryArena& arena, std::size_t size);
std::span<std::uint8_t> GetMem(Pc& pc, std::size_t size,
                               std::source_location where = std::source_location::current());
void FreeMem(Pc& pc, std::span<std::uint8_t> block);
std::size_t MemAvail(const Pc& pc);
