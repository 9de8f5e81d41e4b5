// When the text screen blinks (the cursor and characters with the blink
// bit, timed as a VGA card times them), and when the picture a front-end
// shows is out of date, for every front-end that shows one.
#pragma once
#include <cstdint>
#include <optional>

struct Display;

// Whether the display shows a text cursor that blinks, or any blinking cell.
bool TextCursorShown(const Display& d);
bool AnyBlinkingCell(const Display& d);
// The phases elapsedUs after the host started: true while shown.
bool CursorBlinkPhase(std::int64_t elapsedUs);
bool CharBlinkPhase(std::int64_t elapsedUs);
// The first moment after elapsedUs at which either phase changes.
std::int64_t NextBlinkChangeUs(std::int64_t elapsedUs);

// What a front-end last showed of the display.
struct ShownPicture {
  bool any = false;
  std::uint64_t version = 0;
  bool charPhase = true, cursorPhase = true;
  // Whether the display version last looked at has anything that blinks.
  std::uint64_t blinkCheckedVersion = ~std::uint64_t{0};
  bool blinkingCells = false, blinkingCursor = false;
  bool Blinks() const { return blinkingCells || blinkingCursor; }
};

struct BlinkPhases {
  bool chars = true, cursor = true;  // blinking characters, the cursor: shown
};

// The phases to show the display in, elapsedUs after the host started, or
// nothing when it would look as it is shown (unless force).
std::optional<BlinkPhases> PictureToShow(ShownPicture& shown, const Display& d, std::int64_t elapsedUs, bool force);
void NoteShown(ShownPicture& shown, const Display& d, BlinkPhases phases);
