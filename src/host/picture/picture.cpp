// Writes an indexed picture as a PNG file. (The rendering is in
// render_picture.cpp, which needs no libpng.)
#include "host/picture/picture.h"

#include <csetjmp>
#include <cstdio>

#include "host/picture/png_library.h"
#include "host/common/temp_file.h"

namespace {

struct PngWriter {
  const PngCalls& lib;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() {
    if (png) lib.destroyWriteStruct(&png, info ? &info : nullptr);
  }
};

bool WritePngFile(std::FILE* file, const Picture& picture, const PngCalls& lib) {
  PngWriter w{lib};
  w.png = lib.createWriteStruct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!w.png) return false;
  w.info = lib.createInfoStruct(w.png);
  if (!w.info) return false;
  // libpng reports its faults by a long jump back here (png_jmpbuf, through
  // the loaded library); nothing with a destructor is created between this
  // point and the writes below.
  if (setjmp(*lib.setLongjmpFn(w.png, std::longjmp, sizeof(std::jmp_buf)))) return false;
  lib.initIo(w.png, file);
  // Screens of a few flat colours pack small at zlib's fastest level, and a
  // snapshot is written on every run's way out.
  lib.setCompressionLevel(w.png, 1);
  lib.setIhdr(w.png, w.info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = {picture.palette[i].r, picture.palette[i].g, picture.palette[i].b};
  lib.setPlte(w.png, w.info, palette, 16);
  if (picture.pixelsPerMetre > 0) {
    const auto perMetre = static_cast<png_uint_32>(picture.pixelsPerMetre);
    lib.setPhys(w.png, w.info, perMetre, perMetre, PNG_RESOLUTION_METER);
  } else if (picture.dpiX > 0 && picture.dpiY > 0) {
    // Pixels per metre, so that printing the picture keeps its size.
    auto perMetre = [](int dpi) { return static_cast<png_uint_32>(dpi * 10000 / 254.0 + 0.5); };
    lib.setPhys(w.png, w.info, perMetre(picture.dpiX), perMetre(picture.dpiY), PNG_RESOLUTION_METER);
  }
  lib.writeInfo(w.png, w.info);
  for (int y = 0; y < picture.height; ++y)
    lib.writeRow(w.png, picture.index.data() + static_cast<std::size_t>(y) * picture.width);
  lib.writeEnd(w.png, w.info);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const Picture& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.index.size() != static_cast<std::size_t>(picture.width) * picture.height)
    return false;
  // Without libpng no picture can be written, as when its file cannot be.
  std::string missing;
  const PngCalls* lib = LoadPng(missing);
  if (!lib) return false;
  // Written beside the target and moved over it, so a reader never sees half
  // a picture and a failed write leaves the old file alone.
  std::string temp;
  std::FILE* file = CreateBeside(path, temp);
  if (!file) return false;
  if (!WritePngFile(file, picture, *lib)) {
    std::fclose(file);
    std::remove(temp.c_str());
    return false;
  }
  return CommitBeside(file, temp, path);
}
