#include "platform/keyboard.h"

#include "platform/pc.h"

namespace {
std::uint64_t Activity(const Pc& pc) { return pc.activity + pc.display.version; }

void Enqueue(Pc& pc, const KeyEvent& k) {
  switch (k.kind) {
    case KeyEvent::Kind::Char:
    case KeyEvent::Kind::Raw:
      pc.keyboard.codes.push_back({k.value, false});
      break;
    case KeyEvent::Kind::Extended:
      pc.keyboard.codes.push_back({0, false});
      pc.keyboard.codes.push_back({k.value, true});
      break;
    case KeyEvent::Kind::Break:
      pc.console.breakPending = true;
      break;
  }
}

// Asks the host for one more key event; true when one came.
bool Fetch(Pc& pc) {
  PresentIfChanged(pc);
  auto k = pc.host.PollKey();
  if (!k) {
    if (int code = pc.host.NoKeyComing()) throw ProgramExit{code};
    return false;
  }
  Enqueue(pc, *k);
  CheckBreak(pc);
  return true;
}

void WaitForHost(Pc& pc) {
  if (int code = pc.host.WaitForKey()) throw ProgramExit{code};
}
}  // namespace

std::uint8_t KeyRead(Pc& pc) {
  CheckBreak(pc);
  while (pc.keyboard.codes.empty()) {
    if (!Fetch(pc)) WaitForHost(pc);
  }
  std::uint8_t code = pc.keyboard.codes.front().code;
  pc.keyboard.codes.pop_front();
  pc.keyboard.lastTestFoundNothing = false;
  ++pc.activity;
  return code;
}

bool KeyPressed(Pc& pc) {
  CheckBreak(pc);
  auto& kb = pc.keyboard;
  if (kb.codes.empty() && !Fetch(pc)) {
    // Asked again with nothing done since: the program is only waiting.
    if (kb.lastTestFoundNothing && kb.activityAtLastTest == Activity(pc)) {
      WaitForHost(pc);
      Fetch(pc);
    }
  }
  kb.lastTestFoundNothing = kb.codes.empty();
  kb.activityAtLastTest = Activity(pc);
  return !kb.codes.empty();
}

void DropPendingCode(Pc& pc) {
  auto& codes = pc.keyboard.codes;
  if (!codes.empty() && codes.front().heldScan) codes.pop_front();
}
