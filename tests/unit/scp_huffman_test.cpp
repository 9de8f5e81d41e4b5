// A record's own Huffman tables: codes that switch between tables, and
// tables that could never end a value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/scp_huffman.h"
#include "scenario/scp_writer.h"

namespace {
ScpHuffmanTables Read(const std::vector<scp::Table>& tables) {
  const std::string section = scp::TablesSection(tables);
  ScpHuffmanTables out;
  std::string error;
  EXPECT_TRUE(ReadScpHuffmanTables({reinterpret_cast<const std::uint8_t*>(section.data()), section.size()}, out, error))
      << error;
  return out;
}

std::vector<std::int64_t> Decode(const ScpHuffmanTables& t, unsigned bits, int n, std::size_t count, bool& unknown) {
  scp::BitWriter w;
  w.Put(bits, n);
  std::vector<std::int64_t> out(count);
  unknown = false;
  out.resize(DecodeScpHuffman(t, {reinterpret_cast<const std::uint8_t*>(w.bytes.data()), w.bytes.size()}, out, &unknown));
  return out;
}
}  // namespace

TEST(ScpHuffman, CodesSwitchTablesForWhatFollows) {
  // Table 1: "0" is 0, "10" switches to table 2, "11" brings 4 bits.
  // Table 2: "0" is 5, "1" switches back.
  const ScpHuffmanTables t = Read({{{{1, 1, 0b0, 0}, {2, 2, 0b10, 2, true}, {2, 6, 0b11, 0}}},
                                   {{{1, 1, 0b0, 5}, {1, 1, 0b1, 1, true}}}});
  bool unknown = false;
  // 0 | 10 | 0 0 | 1 | 11 1110 (-2)
  EXPECT_EQ(Decode(t, 0b010001111110, 12, 4, unknown), (std::vector<std::int64_t>{0, 5, 5, -2}));
  EXPECT_FALSE(unknown);
  // Tables that only switch to each other never give a value.
  const ScpHuffmanTables loop = Read({{{{1, 1, 0b0, 2, true}, {1, 1, 0b1, 0}}}, {{{1, 1, 0b0, 1, true}, {1, 1, 0b1, 7}}}});
  EXPECT_TRUE(Decode(loop, 0, 8, 4, unknown).empty());
  EXPECT_TRUE(unknown);
}
