// The trial open: whether a file can be opened for reading and writing.
#pragma once
#include <cstdint>
#include <string_view>

struct Pc;

// failed becomes 1 when the file cannot be opened (missing, unreachable,
// read-only) and 0 when it can. Never stops the program.
void CheckOpen(Pc& pc, std::string_view path, std::uint8_t& failed);
