// The sample coding of SCP-ECG's reference beat and rhythm sections: the
// standard's default Huffman table or the record's own tables (section 2),
// and first and second differences.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Decodes values with the default table (bits taken from the high bit of
// each byte down) until out is full or the bits end; how many it decoded.
std::size_t DecodeScpHuffman(std::span<const std::uint8_t> bytes, std::span<std::int64_t> out);
// Turns first (order 1) or second (order 2) differences back into values in
// place; false when a value runs beyond what a sample can be.
bool UndoScpDifferences(int order, std::span<std::int64_t> values);

// A record's own Huffman tables, as section 2 gives them: each code a prefix
// of bits, then either a value of its own, a number of bits that hold the
// value in two's complement, or a switch to another table.
struct ScpHuffmanTables {
  struct Node {
    std::int32_t child[2] = {-1, -1};  // by the next bit; -1: none
    std::int32_t code = -1;            // the code that ends here, in codes
  };
  struct Code {
    int valueBits = 0;       // after the prefix; 0: the value is `value`
    bool switches = false;   // to table `value` (from 1) for what follows
    std::int64_t value = 0;
  };
  std::vector<std::vector<Node>> tables;  // each a trie, its root first
  std::vector<Code> codes;
};

// Reads section 2's data (after its header) when it holds tables of its
// own; false with one line's cause when they are not whole, a prefix is
// longer than 32 bits, a value wider than 32, two codes of a table are one
// the other's prefix, or a switch leads to no table.
bool ReadScpHuffmanTables(std::span<const std::uint8_t> section, ScpHuffmanTables& out, std::string& error);
// Decodes values with the record's tables, from the first, until out is
// full or the bits end; how many it decoded. *unknown is set when the bits
// hold a code no table has.
std::size_t DecodeScpHuffman(const ScpHuffmanTables& tables, std::span<const std::uint8_t> bytes,
                             std::span<std::int64_t> out, bool* unknown);
