// Copies of the whole text screen with the cursor, under one-byte identifiers.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

struct Pc;

struct SavedScreen {
  std::uint8_t id = 0;
  std::span<std::uint8_t> cells;  // 4000 bytes taken from dynamic memory
  std::uint8_t col = 1, row = 1;
};

// Newest entry last; entries are never given back during the run.
struct ScreenStore {
  std::vector<SavedScreen> entries;
};

bool IsMonochrome(const Pc& pc);
void SaveScreen(Pc& pc, ScreenStore& store, std::uint8_t id);
void RestoreScreen(Pc& pc, const ScreenStore& store, std::uint8_t id);
