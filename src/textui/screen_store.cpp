#include "textui/screen_store.h"

#include <algorithm>

#include "platform/pc.h"

namespace {
// What one entry takes of dynamic memory: the identifier, the cells, the
// cursor column and row, and the link to the next older entry.
constexpr std::size_t kEntryBytes = 1 + kTextBytes + 1 + 1 + 4;

std::array<std::uint8_t, kTextBytes>& ShownMemory(Pc& pc) {
  return IsMonochrome(pc) ? pc.display.monoText : pc.display.colourText;
}
}  // namespace

bool IsMonochrome(const Pc& pc) { return ((EquipmentList(pc) >> 4) & 3) == 3; }

void SaveScreen(Pc& pc, ScreenStore& store, std::uint8_t id) {
  for (const SavedScreen& e : store.entries)
    if (e.id == id) return;  // each identifier is saved once
  auto block = GetMem(pc, kEntryBytes);
  SavedScreen entry;
  entry.id = id;
  entry.cells = block.subspan(1, kTextBytes);
  const auto& mem = ShownMemory(pc);
  std::copy(mem.begin(), mem.end(), entry.cells.begin());
  entry.col = static_cast<std::uint8_t>(WhereX(pc));
  entry.row = static_cast<std::uint8_t>(WhereY(pc));
  store.entries.push_back(entry);
}

void RestoreScreen(Pc& pc, const ScreenStore& store, std::uint8_t id) {
  for (auto it = store.entries.rbegin(); it != store.entries.rend(); ++it) {
    if (it->id != id) continue;
    auto& mem = ShownMemory(pc);
    std::copy(it->cells.begin(), it->cells.end(), mem.begin());
    Touch(pc.display);
    GotoXY(pc, it->col, it->row);
  }
}
