/*
 * Works out from elapsed time whether blinking things are in their shown or hidden half, and
 * whether the picture on screen needs drawing again. PictureToShow compares the display's version
 * and the current phases with what ShownPicture remembers. It updates only the cached blink
 * findings there; the caller reports a finished drawing through NoteShown, without which the same
 * change is reported again.
 */
#include "host/picture/blink.h"

#include "platform/display.h"

namespace {
// The VGA card blinks from its frame counter: the cursor every 16 frames,
// blinking characters every 32, counted here at 60 frames a second.
constexpr int kCursorFrames = 16, kCharFrames = 32, kBlinkFramesPerSecond = 60;

bool Phase(std::int64_t elapsedUs, int framesPerPhase) {
  // Whole frames only: 300000 µs is 18 frames, an odd cursor period (18 / 16 = 1, hidden) but
  // still the first character period (18 / 32 = 0, shown).
  const std::int64_t frames = elapsedUs * kBlinkFramesPerSecond / 1000000;
  return (frames / framesPerPhase) % 2 == 0;
}
}  // namespace

bool TextCursorShown(const Display& d) {
  // Only the low five bits hold the scan lines; a start below the end line in the picture, that is
  // a greater number, means no cursor. Columns and rows count from 1.
  return d.mode == Display::Mode::Text && CursorVisible(d) && (d.cursorStart & 0x1F) <= (d.cursorEnd & 0x1F) &&
         d.cursorCol >= 1 && d.cursorCol <= kTextCols && d.cursorRow >= 1 && d.cursorRow <= kTextRows;
}

bool AnyBlinkingCell(const Display& d) {
  if (d.mode != Display::Mode::Text) return false;
  // Attributes sit at the odd offsets, after their characters; the top bit is blink.
  for (int i = 1; i < kTextBytes; i += 2)
    if (d.colourText[i] & 0x80) return true;
  return false;
}

bool CursorBlinkPhase(std::int64_t elapsedUs) { return Phase(elapsedUs, kCursorFrames); }
bool CharBlinkPhase(std::int64_t elapsedUs) { return Phase(elapsedUs, kCharFrames); }

std::int64_t NextBlinkChangeUs(std::int64_t elapsedUs) {
  // Both phases change only on multiples of the cursor's period.
  const std::int64_t periodNumerator = 1000000LL * kCursorFrames;  // over kBlinkFramesPerSecond
  const std::int64_t next = (elapsedUs * kBlinkFramesPerSecond / periodNumerator + 1) * periodNumerator;
  // Rounded up so that the phase has really changed by then: from 0 the answer is 266667 µs, as
  // 266666 still counts as frame 15.
  return (next + kBlinkFramesPerSecond - 1) / kBlinkFramesPerSecond;
}


std::optional<BlinkPhases> PictureToShow(ShownPicture& shown, const Display& d, std::int64_t elapsedUs, bool force) {
  // The cells are scanned once per display version, not on each call.
  if (shown.blinkCheckedVersion != d.version) {
    shown.blinkCheckedVersion = d.version;
    shown.blinkingCells = AnyBlinkingCell(d);
    shown.blinkingCursor = TextCursorShown(d);
  }
  // What does not blink is held at shown, so a still screen does not go out of date as time
  // passes.
  const BlinkPhases phases{!shown.blinkingCells || CharBlinkPhase(elapsedUs),
                           !shown.blinkingCursor || CursorBlinkPhase(elapsedUs)};
  const bool changed = force || !shown.any || shown.version != d.version || shown.charPhase != phases.chars ||
                       shown.cursorPhase != phases.cursor;
  if (!changed) return std::nullopt;
  return phases;
}

void NoteShown(ShownPicture& shown, const Display& d, BlinkPhases phases) {
  shown.any = true;
  shown.version = d.version;
  shown.charPhase = phases.chars;
  shown.cursorPhase = phases.cursor;
}
