// The vertical menu in a framed box with a moving highlight bar.
#pragma once
#include <cstdint>
#include <string_view>

#include "records.h"

struct Pc;

// Returns the chosen item number, or 0 for Esc.
int MenuSelect(Pc& pc, int initial, const MenuItems& items, int count, int x, int y,
               std::uint8_t normal, std::uint8_t highlight, std::string_view title);
void PaintBar(Pc& pc, int row, int col, int height, int width, std::uint8_t attr);
void WriteItem(Pc& pc, int row, int col, std::uint8_t attr, std::string_view text);
