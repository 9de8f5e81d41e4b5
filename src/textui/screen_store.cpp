#include "textui/screen_store.h"

#include <algorithm>

#include "platform/pc.h"

namespace {
// What one entry takes of dynamic memory: the identifier, the cells, the
// cursor column and row, and the link to the next older entry.
constexpr std::size_t kEntryBytes = 1 + kTextBytes + 1 + 1 + 4;
}  // namespace

bool IsMonochrome(const Pc& pc) { return ((EquipmentList(pc) >> 4) & 3) == 3; }

void SaveScreen(Pc& pc, ScreenStore& store, std::uint8_t id) {
  for (const SavedScreen& e : store.entries)
    if (e.id == id) return;  // each identifier is saved once
  auto block = GetMem(pc, kEntryBytes);
  SavedScreen entry;
  entry.id = id;
  entry.cells = block.subspan(1, kTextBytes);
  ReadTextMemory(pc, IsMonochrome(pc), entry.cells.first<kTextBytes>());
  entry.col = static_cast<std::uint8_t>(WhereX(pc));
  entry.row = static_cast<std::uint8_t>(WhereY(pc));
  store.entries.push_back(entry);
}

void RestoreScreen(Pc& pc, const ScreenStore& store, std::uint8_t id) {
  for (auto it = store.entries.rbegin(); it != store.entries.rend(); ++it) {
    if (it->id != id) continue;
    WriteTextMemory(pc, IsMonochrome(pc), std::span<const std::uint8_t>(it->cells).first<kTextBytes>());
    GotoXY(pc, it->col, it->row);
  }
}
