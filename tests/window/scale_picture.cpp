// The window test's view of the window's scaling, through the same code:
//   scale_picture scale SOURCE.png WIDTH HEIGHT OUT.png
//     writes a snapshot picture scaled as the window scales it;
//   scale_picture rows SOURCE.png SHOT.png
//     checks that no two neighbouring rows of a window's picture are the
//     same where the source rows they stand for differ: two rows may be
//     alike only if the stretches of source they cover hold the same rows
//     in the same shares (nearest neighbour at 6:5 doubles every fifth row);
//   scale_picture status READOUT.jsonl WIDTH HEIGHT OUT.png
//     writes the readout's strip as a window of that size draws it for the
//     last line of a --readout file: as many rows as its text needs.
// Exit status 0 passed, 1 failed, 2 bad use.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <fstream>
#include <nlohmann/json.hpp>

#include "host/picture/even_scale.h"
#ifdef VELMOR_STATUS_LINE
#include "host/window/status_line.h"
#endif

namespace {

struct Rgb {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // 3 bytes a pixel
};

bool Read(const char* path, Rgb& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
}

bool Write(const char* path, int width, int height, const std::vector<std::uint8_t>& rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) != 0;
}

// A snapshot (at most 16 colours) back as an indexed picture.
bool ToPicture(const Rgb& rgb, Picture& out) {
  out.width = rgb.width;
  out.height = rgb.height;
  out.index.resize(static_cast<std::size_t>(rgb.width) * rgb.height);
  int colours = 0;
  for (std::size_t i = 0; i < out.index.size(); ++i) {
    const Rgb8 c{rgb.pixels[i * 3], rgb.pixels[i * 3 + 1], rgb.pixels[i * 3 + 2]};
    int k = 0;
    while (k < colours && (out.palette[k].r != c.r || out.palette[k].g != c.g || out.palette[k].b != c.b)) ++k;
    if (k == colours) {
      if (colours == 16) return false;
      out.palette[colours++] = c;
    }
    out.index[i] = static_cast<std::uint8_t>(k);
  }
  return true;
}

bool RowsEqual(const std::vector<std::uint8_t>& px, std::size_t bytesPerRow, int a, int b) {
  return std::memcmp(px.data() + a * bytesPerRow, px.data() + b * bytesPerRow, bytesPerRow) == 0;
}

// Each source row's content as a number: rows alike get the same one.
std::vector<int> RowContents(const Rgb& source) {
  const std::size_t bytesPerRow = static_cast<std::size_t>(source.width) * 3;
  std::map<std::string, int> seen;
  std::vector<int> ids;
  for (int y = 0; y < source.height; ++y) {
    std::string row(reinterpret_cast<const char*>(source.pixels.data()) + y * bytesPerRow, bytesPerRow);
    ids.push_back(seen.emplace(std::move(row), static_cast<int>(seen.size())).first->second);
  }
  return ids;
}

// What target row y of `target` rows covers of the source's rows: each
// content with its share (in 1/target of a row).
std::map<int, long> Coverage(const std::vector<int>& contents, int target, int y) {
  const long height = static_cast<long>(contents.size());
  const long from = static_cast<long>(y) * height, to = from + height;
  std::map<int, long> shares;
  for (long s = from / target; s * target < to && s < height; ++s)
    shares[contents[static_cast<std::size_t>(s)]] += std::min(to, (s + 1) * target) - std::max(from, s * target);
  return shares;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "scale") {
    Rgb source;
    Picture picture;
    if (!Read(argv[2], source) || !ToPicture(source, picture)) return 2;
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    if (width <= 0 || height <= 0) return 2;
    const ScaleAxis xs = MakeScaleAxis(picture.width, width), ys = MakeScaleAxis(picture.height, height);
    std::vector<std::uint32_t> scaled(static_cast<std::size_t>(width) * height);
    ScaleRegion(picture, xs, ys, 0, 0, width, height, scaled.data(), static_cast<std::size_t>(width));
    std::vector<std::uint8_t> rgb;
    rgb.reserve(scaled.size() * 3);
    for (std::uint32_t p : scaled) {
      rgb.push_back(static_cast<std::uint8_t>(p >> 16));
      rgb.push_back(static_cast<std::uint8_t>(p >> 8));
      rgb.push_back(static_cast<std::uint8_t>(p));
    }
    return Write(argv[5], width, height, rgb) ? 0 : 2;
  }
  if (argc == 4 && std::string(argv[1]) == "rows") {
    Rgb source, shot;
    if (!Read(argv[2], source) || !Read(argv[3], shot)) return 2;
    const std::size_t shotRow = static_cast<std::size_t>(shot.width) * 3;
    const std::vector<int> contents = RowContents(source);
    int bad = 0;
    for (int y = 0; y + 1 < shot.height; ++y) {
      if (!RowsEqual(shot.pixels, shotRow, y, y + 1)) continue;
      if (Coverage(contents, shot.height, y) == Coverage(contents, shot.height, y + 1)) continue;
      if (bad++ < 5) std::printf("rows %d and %d are the same, but the source rows they stand for differ\n", y, y + 1);
    }
    return bad ? 1 : 0;
  }
#ifdef VELMOR_STATUS_LINE
  if (argc == 6 && std::string(argv[1]) == "status") {
    std::ifstream in(argv[2]);
    std::string line, last;
    while (std::getline(in, line))
      if (!line.empty()) last = line;
    const auto readout = nlohmann::json::parse(last, nullptr, false);
    if (readout.is_discarded() || !readout.contains("line")) return 2;
    const std::string text = readout["line"].get<std::string>();
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    if (width <= 0 || height <= 0) return 2;
    const int strip = StatusLineHeight(text, width, height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * strip);
    DrawStatusLine(text, StatusLineScale(height), pixels.data(), static_cast<std::size_t>(width), width, strip);
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t p : pixels)
      for (int shift : {16, 8, 0}) rgb.push_back(static_cast<std::uint8_t>(p >> shift));
    return Write(argv[5], width, strip, rgb) ? 0 : 2;
  }
#endif
  std::fprintf(stderr,
               "usage: scale_picture scale SOURCE.png WIDTH HEIGHT OUT.png | rows SOURCE.png SHOT.png | "
               "status READOUT.jsonl WIDTH HEIGHT OUT.png\n");
  return 2;
}
