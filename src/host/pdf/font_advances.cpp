#include "host/pdf/font_advances.h"

#include <algorithm>

double FontAdvances::Ems(std::string_view utf8) const {
  long units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(length);
    const FontAdvance* end = byCode + count;
    const FontAdvance* at =
        std::lower_bound(byCode, end, code, [](const FontAdvance& a, char32_t c) { return a.code < c; });
    units += at != end && at->code == code ? at->advance : missing;
  }
  return static_cast<double>(units) / unitsPerEm;
}
