#include "formats/scp_huffman.h"

namespace {
// Far beyond any real sample, yet far from overflowing a second difference.
constexpr std::int64_t kLimit = std::int64_t{1} << 40;

struct Bits {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;  // in bits
  bool Next(int& bit) {
    if (at >= bytes.size() * 8) return false;
    bit = bytes[at / 8] >> (7 - at % 8) & 1;
    ++at;
    return true;
  }
  // n bits as a two's complement number.
  bool Signed(int n, std::int64_t& v) {
    std::int64_t u = 0;
    for (int i = 0, bit; i < n; ++i) {
      if (!Next(bit)) return false;
      u = u << 1 | bit;
    }
    v = u >= std::int64_t{1} << (n - 1) ? u - (std::int64_t{1} << n) : u;
    return true;
  }
};
}  // namespace

// The default table: 0 is "0"; 1 to 8 are that many ones, a zero and the
// sign (0 plus, 1 minus); nine ones and a zero bring an 8-bit value, ten
// ones a 16-bit value.
std::size_t DecodeScpHuffman(std::span<const std::uint8_t> bytes, std::span<std::int64_t> out) {
  Bits bits{bytes};
  for (std::size_t k = 0; k < out.size(); ++k) {
    int ones = 0, bit = 0;
    while (ones < 10) {
      if (!bits.Next(bit)) return k;
      if (!bit) break;
      ++ones;
    }
    std::int64_t v = 0;
    if (ones >= 1 && ones <= 8) {
      if (!bits.Next(bit)) return k;
      v = bit ? -ones : ones;
    } else if (ones == 9 || ones == 10) {
      if (!bits.Signed(ones == 9 ? 8 : 16, v)) return k;
    }
    out[k] = v;
  }
  return out.size();
}

bool UndoScpDifferences(int order, std::span<std::int64_t> v) {
  for (std::size_t i = static_cast<std::size_t>(order); i < v.size() && order > 0; ++i) {
    v[i] += order == 1 ? v[i - 1] : 2 * v[i - 1] - v[i - 2];
    if (v[i] > kLimit || v[i] < -kLimit) return false;
  }
  return true;
}
