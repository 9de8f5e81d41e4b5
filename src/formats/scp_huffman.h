// The sample coding of SCP-ECG's reference beat and rhythm sections: the
// standard's default Huffman table, and first and second differences.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// Decodes values with the default table (bits taken from the high bit of
// each byte down) until out is full or the bits end; how many it decoded.
std::size_t DecodeScpHuffman(std::span<const std::uint8_t> bytes, std::span<std::int64_t> out);
// Turns first (order 1) or second (order 2) differences back into values in
// place; false when a value runs beyond what a sample can be.
bool UndoScpDifferences(int order, std::span<std::int64_t> values);
