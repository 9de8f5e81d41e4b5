#include "measure/cursor_images.h"

#include "platform/graphics.h"
#include "platform/key_codes.h"
#include "platform/memory_arena.h"
#include "platform/pc.h"

CursorImages::CursorImages(Pc& machine, int width, int height) : pc(machine) {
  const std::uint32_t size = ImageSize(0, 0, width - 1, height - 1);
  cursor.buffer = GetMem(pc, size);
  first.buffer = GetMem(pc, size);
  second.buffer = GetMem(pc, size);
}

CursorImages::~CursorImages() {
  FreeMem(pc, second.buffer);
  FreeMem(pc, first.buffer);
  FreeMem(pc, cursor.buffer);
}

void SaveImage(Pc& pc, SavedImage& image, int x1, int y1, int x2, int y2) {
  GetImage(pc, x1, y1, x2, y2, image.buffer);
  image.x = x1;
  image.y = y1;
}

void PutBack(Pc& pc, const SavedImage& image) { PutImageAnd(pc, image.x, image.y, image.buffer); }

bool MeasurementEnds(CursorImages& images, std::uint8_t code, bool taken, bool& goOn) {
  if (code != key::kEsc) return false;
  if (!taken) {
    goOn = false;
    GraphClose(images.pc);
    return true;
  }
  PutBack(images.pc, images.first);
  PutBack(images.pc, images.second);
  return true;
}
