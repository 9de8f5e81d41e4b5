// Reads a snapshot's PNG back as palette indices, the pixel values of the
// PC's screen.
#pragma once
#include <png.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace scenario {

// The palette indices of a snapshot's PNG, row after row.
struct Indexed {
  int width = 0, height = 0;
  std::vector<std::uint8_t> index;
  std::array<png_color, 16> palette{};
  int At(int x, int y) const { return index[static_cast<std::size_t>(y * width + x)]; }
};

inline Indexed ReadPng(const std::filesystem::path& path) {
  Indexed out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return {};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count) && count >= 16)
    for (int i = 0; i < 16; ++i) out.palette[static_cast<std::size_t>(i)] = colours[i];
  if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
  out.index.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    png_read_row(png, out.index.data() + static_cast<std::size_t>(y) * out.width, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return out;
}

}  // namespace scenario
