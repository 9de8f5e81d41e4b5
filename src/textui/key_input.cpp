#include "textui/key_input.h"

#include "platform/key_codes.h"
#include "platform/pc.h"

void WaitKey(Pc& pc) {
  while (!KeyPressed(pc)) {
  }
  KeyRead(pc);
}

void CursorOff(Pc& pc) { VideoSetCursorShape(pc, 0x20, 0x00); }
void CursorOn(Pc& pc) { VideoSetCursorShape(pc, 6, 7); }

namespace {
constexpr int kMaxLine = 126;

void Echo(Pc& pc, std::uint8_t ch) { ConsoleWrite(pc, std::string_view(reinterpret_cast<char*>(&ch), 1)); }
}  // namespace

std::string ReadLine(Pc& pc) {
  LineBuffer& buf = LineInputBuffer(pc);
  int n = 0;
  int recall = buf.previousLength;
  auto rubOut = [&] {
    --n;
    ConsoleWrite(pc, "\b \b");
  };
  auto recallOne = [&] {
    if (n == recall || buf.bytes[n] < 32) return false;
    Echo(pc, buf.bytes[n++]);
    return true;
  };
  for (;;) {
    DropPendingCode(pc);
    std::uint8_t c = KeyRead(pc);
    if (c >= 32) {
      if (n == kMaxLine) continue;
      buf.bytes[n++] = c;
      Echo(pc, c);
      if (n > recall) recall = n;
      continue;
    }
    switch (c) {
      case key::kBackspace:
      case 19:  // Ctrl-S
        if (n > 0) rubOut();
        break;
      case key::kEsc:
      case 1:  // Ctrl-A
        while (n > 0) rubOut();
        break;
      case 4:  // Ctrl-D: one character of the previous line comes back
        recallOne();
        break;
      case 6:  // Ctrl-F: the rest of the previous line comes back
        while (recallOne()) {
        }
        break;
      case key::kEnter:
        ConsoleLineBreak(pc);
        buf.bytes[n] = 13;
        buf.bytes[n + 1] = 10;
        buf.previousLength = n + 2;
        return std::string(reinterpret_cast<const char*>(buf.bytes.data()), n);
      default:  // Ctrl-Z and the other control codes do nothing
        break;
    }
  }
}

void ReadAt(Pc& pc, int x, int y, int colour, std::string& text) {
  const std::uint8_t saved = TextAttr(pc);
  SetForeground(pc, colour);
  GotoXY(pc, x, y);
  text = ReadLine(pc);
  SetForeground(pc, saved);
}
