// The keyboard as the BIOS gives it: an ordinary key is one code, an
// extended key is 0 and then its scan code, held back for the next read.
#pragma once
#include <cstdint>
#include <deque>

struct Pc;

struct KeyCode {
  std::uint8_t code;
  bool heldScan;  // the second half of an extended key
};

struct Keyboard {
  std::deque<KeyCode> codes;  // codes not yet read
  bool lastTestFoundNothing = false;
  std::uint64_t activityAtLastTest = 0;
};

// Blocks until a code is available and returns it.
std::uint8_t KeyRead(Pc& pc);
// True when a code is waiting; consumes nothing. Asked again with nothing
// done in between, it lets the host sleep until input may have come.
bool KeyPressed(Pc& pc);
// Drops the held-back scan code of an extended key, if one is waiting.
void DropPendingCode(Pc& pc);
