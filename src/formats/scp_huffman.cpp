#include "formats/scp_huffman.h"

#include "formats/fail.h"
#include "formats/record_bytes.h"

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

namespace {
// Far beyond the few dozen codes a table of a device holds; keeps the tries
// small whatever section 2 says.
constexpr std::size_t kMaxCodes = 4096;
constexpr std::size_t kCodeBytes = 9;
}  // namespace

bool ReadScpHuffmanTables(std::span<const std::uint8_t> d, ScpHuffmanTables& out, std::string& error) {
  out = ScpHuffmanTables{};
  if (d.size() < 2) return Fail(error, "section 2 is too short");
  const std::size_t count = LeUnsigned(d.data(), 2);
  if (count == 0) return Fail(error, "section 2 holds no Huffman table");
  std::size_t at = 2;
  for (std::size_t t = 0; t < count; ++t) {
    const std::string table = "section 2's Huffman table " + std::to_string(t + 1);
    if (d.size() - at < 2) return Fail(error, table + " lies past the section's end");
    const std::size_t codes = LeUnsigned(&d[at], 2);
    at += 2;
    if (codes == 0) return Fail(error, table + " holds no code");
    if (out.codes.size() + codes > kMaxCodes)
      return Fail(error, "section 2 holds more than " + std::to_string(kMaxCodes) + " Huffman codes");
    if ((d.size() - at) / kCodeBytes < codes) return Fail(error, table + "'s codes run past the section's end");
    std::vector<ScpHuffmanTables::Node> trie(1);
    for (std::size_t k = 0; k < codes; ++k, at += kCodeBytes) {
      const std::uint8_t* p = &d[at];
      const int prefix = p[0], total = p[1], mode = p[2];
      const std::string code = table + "'s code " + std::to_string(k + 1);
      if (total == 0 || prefix > 32 || total < prefix || total - prefix > 32)
        return Fail(error, code + " has " + std::to_string(prefix) + " bits of prefix in " + std::to_string(total) +
                               " (at least one, at most 32 of prefix and 32 of value)");
      if (mode > 1) return Fail(error, code + " has table mode " + std::to_string(mode) + ", not 0 or 1");
      ScpHuffmanTables::Code c;
      c.switches = mode == 0;
      c.value = LeSigned(p + 3, 2);
      c.valueBits = c.switches ? 0 : total - prefix;
      if (c.switches && (c.value < 1 || static_cast<std::size_t>(c.value) > count))
        return Fail(error, code + " switches to table " + std::to_string(c.value) + ", which section 2 lacks");
      // The prefix is kept with its first bit lowest.
      const auto bits = static_cast<std::uint32_t>(LeUnsigned(p + 5, 4));
      std::size_t node = 0;
      for (int b = 0; b < prefix; ++b) {
        if (trie[node].code >= 0) break;
        const int bit = bits >> b & 1;
        if (trie[node].child[bit] < 0) {
          trie[node].child[bit] = static_cast<std::int32_t>(trie.size());
          trie.emplace_back();
        }
        node = static_cast<std::size_t>(trie[node].child[bit]);
      }
      if (trie[node].code >= 0 || trie[node].child[0] >= 0 || trie[node].child[1] >= 0)
        return Fail(error, code + " and another of its table are one the other's prefix, so the bits cannot be read");
      trie[node].code = static_cast<std::int32_t>(out.codes.size());
      out.codes.push_back(c);
    }
    out.tables.push_back(std::move(trie));
  }
  return true;
}

std::size_t DecodeScpHuffman(const ScpHuffmanTables& tables, std::span<const std::uint8_t> bytes,
                             std::span<std::int64_t> out, bool* unknown) {
  Bits bits{bytes};
  std::size_t table = 0;
  int switches = 0;  // in a row: tables that only switch to each other would never end
  for (std::size_t k = 0; k < out.size();) {
    const std::vector<ScpHuffmanTables::Node>& trie = tables.tables[table];
    std::size_t node = 0;
    while (trie[node].code < 0) {
      int bit = 0;
      if (!bits.Next(bit)) return k;
      if (trie[node].child[bit] < 0) {
        if (unknown) *unknown = true;
        return k;
      }
      node = static_cast<std::size_t>(trie[node].child[bit]);
    }
    const ScpHuffmanTables::Code& c = tables.codes[static_cast<std::size_t>(trie[node].code)];
    if (c.switches) {
      table = static_cast<std::size_t>(c.value - 1);
      if (++switches > static_cast<int>(tables.tables.size())) {
        if (unknown) *unknown = true;
        return k;
      }
      continue;
    }
    switches = 0;
    std::int64_t v = c.value;
    if (c.valueBits > 0 && !bits.Signed(c.valueBits, v)) return k;
    out[k++] = v;
  }
  return out.size();
}
