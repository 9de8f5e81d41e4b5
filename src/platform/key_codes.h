// The key codes the program reads, named once. An ordinary key reads as its
// character code; an extended key reads as 0 and then its scan code, so a
// scan code can equal a letter's code (the Left arrow's 75 is "K", the Down
// arrow's 80 is "P", F10's 68 is "D") and the program takes them alike.
#pragma once
#include <cstdint>

namespace key {
// Ordinary keys.
inline constexpr std::uint8_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kSpace = 32;
// The first code of every extended key.
inline constexpr std::uint8_t kExtended = 0;
// Scan codes of extended keys.
inline constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
                              kF9 = 67, kF10 = 68;
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                              kPgDn = 81, kIns = 82, kDel = 83;
}  // namespace key
