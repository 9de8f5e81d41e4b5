// Even scaling of a picture to any size. Each axis is scaled first by the
// largest whole factor that fits, pixel by pixel, then by what fraction is
// left with area averaging: a target pixel is the mean of the enlarged
// pixels it covers. Whole factors come out exactly as nearest neighbour,
// and at any other size no row or column is doubled in a pattern the eye
// picks out; below the source size it is plain area averaging.
#pragma once
#include <cstdint>
#include <vector>

#include "host/picture/picture.h"

struct ScaleTap {
  int source;           // source pixel
  std::uint32_t weight; // its share, out of the axis's total
};

struct ScaleAxis {
  int source = 0, target = 0;
  std::uint32_t total = 0;        // every target pixel's weights add up to this
  std::vector<int> first;         // target pixel i's taps are taps[first[i]] to taps[first[i + 1] - 1]
  std::vector<ScaleTap> taps;
};

ScaleAxis MakeScaleAxis(int source, int target);

// Which target pixels a run of source pixels [from, to) reaches: [out, outEnd).
void TargetSpan(const ScaleAxis& axis, int from, int to, int& out, int& outEnd);

// Writes target pixels [x0, x1) x [y0, y1) of the picture scaled by the two
// axes as 0x00RRGGBB, pixel (x, y) at out[(y - y0) * pitch + (x - x0)].
void ScaleRegion(const Picture& picture, const ScaleAxis& xs, const ScaleAxis& ys, int x0, int y0, int x1, int y1,
                 std::uint32_t* out, std::size_t pitch);
