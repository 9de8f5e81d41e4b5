// The screen under a measuring cursor or mark, saved so that it can be put
// back with AND: where the cursor or mark was drawn in white, AND gives back
// exactly what was saved, and pixels saved as white keep what is on the
// screen now.
#pragma once
#include <cstdint>
#include <span>

struct Pc;

struct SavedImage {
  std::span<std::uint8_t> buffer;
  int x = 0, y = 0;  // the corner it was saved from
};

// The three images one measurement uses: under the cursor and under its two
// marks, each buffer taken from the program's dynamic memory for the call
// and given back when it ends.
struct CursorImages {
  CursorImages(Pc& pc, int width, int height);
  ~CursorImages();
  CursorImages(const CursorImages&) = delete;
  CursorImages& operator=(const CursorImages&) = delete;

  Pc& pc;
  SavedImage cursor, first, second;
};

void SaveImage(Pc& pc, SavedImage& image, int x1, int y1, int x2, int y2);
void PutBack(Pc& pc, const SavedImage& image);

// The end of one key's pass of a measuring cursor: Esc before the value was
// taken abandons (goOn false, graphics closed); the pass that took it puts
// both marks back. True when the measurement is over.
bool MeasurementEnds(CursorImages& images, std::uint8_t code, bool taken, bool& goOn);
