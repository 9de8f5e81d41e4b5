// The chooser's one flat list: the drives that can be entered, the
// subdirectories of the current directory and its matching files; the full
// path of a chosen name; the program's own directory.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct Pc;

inline constexpr int kMaxEntries = 255;  // entry numbers are 8 bits wide

struct EntryList {
  std::array<std::string, kMaxEntries + 1> slots;  // 1-255 used, each up to 14 characters
  std::uint8_t DriveCount = 0;
  std::uint8_t DirCount = 0;
  std::uint16_t EntryCount = 0;
};

// drive 1-26 (1 = A): whether the drive is to be listed.
bool DrivePresent(Pc& pc, int drive);
// Fills the list from the current directory of the current drive. Entries
// past 255 are dropped.
void ScanEntries(Pc& pc, EntryList& list, std::string_view mask, std::uint16_t searchAttr);
// The canonical full path DOS gives for the name, or the empty text.
std::string FullPath(Pc& pc, std::string_view name);
// The directory of the program's own file, "C:\\DIR" (just "C:" for a root).
std::string ProgramDirectory(Pc& pc);
