#include "host/picture/even_scale.h"

#include <algorithm>

ScaleAxis MakeScaleAxis(int source, int target) {
  ScaleAxis a;
  a.source = std::max(source, 1);
  a.target = std::max(target, 0);
  const int factor = std::max(1, a.target / a.source);
  // Lengths in units of 1/target of an enlarged pixel: target pixel i spans
  // [i * enlarged, (i + 1) * enlarged), source pixel s spans
  // [s * factor * target, (s + 1) * factor * target).
  const std::uint64_t enlarged = static_cast<std::uint64_t>(factor) * a.source;
  const std::uint64_t span = static_cast<std::uint64_t>(factor) * a.target;
  a.total = static_cast<std::uint32_t>(enlarged);
  a.first.reserve(static_cast<std::size_t>(a.target) + 1);
  for (int i = 0; i < a.target; ++i) {
    a.first.push_back(static_cast<int>(a.taps.size()));
    const std::uint64_t from = i * enlarged, to = (i + 1) * enlarged;
    for (std::uint64_t s = from / span; s * span < to && s < static_cast<std::uint64_t>(a.source); ++s) {
      const std::uint64_t lo = std::max(from, s * span), hi = std::min(to, (s + 1) * span);
      if (hi > lo) a.taps.push_back({static_cast<int>(s), static_cast<std::uint32_t>(hi - lo)});
    }
  }
  a.first.push_back(static_cast<int>(a.taps.size()));
  return a;
}

void TargetSpan(const ScaleAxis& axis, int from, int to, int& out, int& outEnd) {
  out = axis.target;
  outEnd = 0;
  for (int i = 0; i < axis.target; ++i) {
    const int lo = axis.taps[axis.first[i]].source, hi = axis.taps[axis.first[i + 1] - 1].source;
    if (hi >= from && lo < to) {
      out = std::min(out, i);
      outEnd = i + 1;
    } else if (lo >= to) {
      break;
    }
  }
  if (outEnd <= out) out = outEnd = 0;
}

namespace {
// The rows of the region. A target pixel is the mean of the enlarged pixels
// it covers: its weighted sum over the axes' totals, rounded. Acc holds the
// sums: 32 bits where the largest sum fits them (fast, and the browser's
// build has no cheap 64-bit division), else 64.
template <typename Acc>
void ScaleRows(const Picture& picture, const ScaleAxis& xs, const ScaleAxis& ys, int x0, int y0, int x1, int y1,
               std::uint32_t* out, std::size_t pitch) {
  const std::size_t width = static_cast<std::size_t>(x1 - x0);
  // One source row scaled across: sums of colour times weight, per channel.
  struct Row {
    int source = -1;
    std::vector<std::uint32_t> sum;  // 3 a pixel
  };
  Row rows[2];  // the source rows last used; neighbouring target rows share them
  int nextSlot = 0;
  auto scaledRow = [&](int source) -> const std::vector<std::uint32_t>& {
    for (auto& r : rows)
      if (r.source == source) return r.sum;
    Row& r = rows[nextSlot];
    nextSlot ^= 1;
    r.source = source;
    r.sum.assign(width * 3, 0);
    const std::uint8_t* line = picture.index.data() + static_cast<std::size_t>(source) * picture.width;
    for (int x = x0; x < x1; ++x) {
      std::uint32_t* p = r.sum.data() + static_cast<std::size_t>(x - x0) * 3;
      for (int t = xs.first[x]; t < xs.first[x + 1]; ++t) {
        const Rgb8& c = picture.palette[line[xs.taps[t].source] & 15];
        const std::uint32_t w = xs.taps[t].weight;
        p[0] += c.r * w;
        p[1] += c.g * w;
        p[2] += c.b * w;
      }
    }
    return r.sum;
  };
  // Whether target rows a and b are made of the same source rows in the
  // same shares: then they are the same pixels (an enlarged row doubled).
  auto sameTaps = [&](int a, int b) {
    if (ys.first[a + 1] - ys.first[a] != ys.first[b + 1] - ys.first[b]) return false;
    for (int t = ys.first[a], u = ys.first[b]; t < ys.first[a + 1]; ++t, ++u)
      if (ys.taps[t].source != ys.taps[u].source || ys.taps[t].weight != ys.taps[u].weight) return false;
    return true;
  };

  const Acc whole = static_cast<Acc>(static_cast<std::uint64_t>(xs.total) * ys.total);
  std::vector<Acc> acc(width * 3);
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* o = out + static_cast<std::size_t>(y - y0) * pitch;
    if (y > y0 && sameTaps(y, y - 1)) {
      std::copy(o - pitch, o - pitch + width, o);
      continue;
    }
    std::fill(acc.begin(), acc.end(), 0);
    for (int t = ys.first[y]; t < ys.first[y + 1]; ++t) {
      const std::vector<std::uint32_t>& sum = scaledRow(ys.taps[t].source);
      const Acc w = ys.taps[t].weight;
      for (std::size_t k = 0; k < acc.size(); ++k) acc[k] += static_cast<Acc>(sum[k]) * w;
    }
    for (std::size_t x = 0; x < width; ++x) {
      const auto channel = [&](int c) { return static_cast<std::uint32_t>((acc[x * 3 + c] + whole / 2) / whole); };
      o[x] = channel(0) << 16 | channel(1) << 8 | channel(2);
    }
  }
}
}  // namespace

void ScaleRegion(const Picture& picture, const ScaleAxis& xs, const ScaleAxis& ys, int x0, int y0, int x1, int y1,
                 std::uint32_t* out, std::size_t pitch) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, xs.target);
  y1 = std::min(y1, ys.target);
  if (x0 >= x1 || y0 >= y1) return;
  // A channel's sum is at most 255 times both totals, and half of them is
  // added to round.
  const std::uint64_t whole = static_cast<std::uint64_t>(xs.total) * ys.total;
  if (255 * whole + whole / 2 <= 0xFFFFFFFFu)
    ScaleRows<std::uint32_t>(picture, xs, ys, x0, y0, x1, y1, out, pitch);
  else
    ScaleRows<std::uint64_t>(picture, xs, ys, x0, y0, x1, y1, out, pitch);
}
