// The keyboard as the BIOS gives it: an ordinary key is one code, an
// extended key is 0 and then its scan code, held back for the next read.
#pragma once
#include <cstdint>
#include <deque>

struct Pc;

struct Keyboard {
  std::deque<std::uint8_t> codes;  // codes not yet read
  bool lastTestFoundNothing = false;
  std::uint64_t activityAtLastTest = 0;
};

// Blocks until a code is available and returns it.
std::uint8_t KeyRead(Pc& pc);
// True when a code is waiting; consumes nothing. Asked again with nothing
// done in between, it lets the host sleep until input may have come.
bool KeyPressed(Pc& pc);
// Drops a waiting code, if any, without blocking (the line input uses it for
// the held-back half of an extended key).
void DropPendingCode(Pc& pc);
