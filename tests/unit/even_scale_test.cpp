// Even scaling: whole factors are nearest neighbour, anything else area
// averaging, and a changed source stretch maps to the target pixels it feeds.
#include "host/picture/even_scale.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// A picture whose rows are each one colour, every row unlike its neighbours.
Picture Stripes(int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  p.index.resize(static_cast<std::size_t>(width) * height);
  for (int i = 0; i < 16; ++i) p.palette[i] = {static_cast<std::uint8_t>(i * 17), 0, static_cast<std::uint8_t>(255 - i * 17)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.index[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>((y * 7 + x) % 16);
  return p;
}

std::vector<std::uint32_t> Scale(const Picture& p, int w, int h) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
  ScaleRegion(p, MakeScaleAxis(p.width, w), MakeScaleAxis(p.height, h), 0, 0, w, h, out.data(), static_cast<std::size_t>(w));
  return out;
}

TEST(EvenScale, EveryTargetPixelsWeightsMakeTheWhole) {
  for (auto [source, target] : {std::pair{400, 480}, {480, 600}, {640, 800}, {400, 1080}, {640, 320}, {480, 200}, {640, 640}}) {
    ScaleAxis a = MakeScaleAxis(source, target);
    ASSERT_EQ(a.first.size(), static_cast<std::size_t>(target) + 1);
    for (int i = 0; i < target; ++i) {
      std::uint32_t sum = 0;
      for (int t = a.first[i]; t < a.first[i + 1]; ++t) sum += a.taps[t].weight;
      EXPECT_EQ(sum, a.total) << source << "->" << target << " at " << i;
    }
    EXPECT_EQ(a.taps.front().source, 0);
    EXPECT_EQ(a.taps.back().source, source - 1);
  }
}

TEST(EvenScale, WholeFactorsAreNearestNeighbour) {
  Picture p = Stripes(8, 5);
  auto out = Scale(p, 24, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 24; ++x) {
      const Rgb8 c = p.palette[p.index[static_cast<std::size_t>((y / 2) * 8 + x / 3)]];
      EXPECT_EQ(out[static_cast<std::size_t>(y * 24 + x)], static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b));
    }
}

TEST(EvenScale, NoRowIsDoubledAtTheUsualWindowSizes) {
  // The 640 x 400 text screen and the 640 x 480 graphics screen in windows
  // of 640 x 480 and 800 x 600: every source row unlike its neighbours, so
  // no two neighbouring target rows may be alike.
  for (auto [sw, sh, w, h] : {std::array{640, 400, 640, 480}, {640, 400, 800, 600}, {640, 480, 800, 600}}) {
    auto out = Scale(Stripes(sw, sh), w, h);
    for (int y = 0; y + 1 < h; ++y)
      EXPECT_FALSE(std::equal(out.begin() + y * w, out.begin() + (y + 1) * w, out.begin() + (y + 1) * w))
          << sw << "x" << sh << " in " << w << "x" << h << ": rows " << y << " and " << y + 1;
  }
}

TEST(EvenScale, AStretchOfSourceReachesTheTargetPixelsThatUseIt) {
  ScaleAxis a = MakeScaleAxis(400, 480);
  int from = 0, to = 0;
  TargetSpan(a, 16, 32, from, to);  // the second text row
  for (int i = 0; i < 480; ++i) {
    bool uses = false;
    for (int t = a.first[i]; t < a.first[i + 1]; ++t) uses = uses || (a.taps[t].source >= 16 && a.taps[t].source < 32);
    EXPECT_EQ(uses, i >= from && i < to) << i;
  }
  // A region drawn alone equals the same part of the whole.
  Picture p = Stripes(640, 400);
  auto whole = Scale(p, 800, 600);
  std::vector<std::uint32_t> part(50 * 30);
  ScaleRegion(p, MakeScaleAxis(640, 800), MakeScaleAxis(400, 600), 100, 200, 150, 230, part.data(), 50);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x) EXPECT_EQ(part[static_cast<std::size_t>(y * 50 + x)], whole[static_cast<std::size_t>((200 + y) * 800 + 100 + x)]);
}

}  // namespace
