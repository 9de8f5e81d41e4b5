// Checks of the graphics surface shared by the tests of the drawn screens.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/pc.h"

// True when every pixel the 8 x 8 font sets for the text, placed at (x, y)
// in the given size, has the colour; reports the first that has not.
inline ::testing::AssertionResult TextShown(const Pc& pc, int x, int y, std::string_view text,
                                     int colour, int size = 1) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto* glyph = kFont8x8[static_cast<unsigned char>(text[i])];
    int left = x + static_cast<int>(i) * 8 * size;
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        if (!(glyph[row] & (0x80 >> col))) continue;
        int px = left + col * size, py = y + row * size;
        if (GetPixel(pc, px, py) != colour)
          return ::testing::AssertionFailure()
                 << "character " << i << " of the text at (" << x << ", " << y << "): pixel ("
                 << px << ", " << py << ") is " << GetPixel(pc, px, py) << ", not " << colour;
      }
  }
  return ::testing::AssertionSuccess();
}
