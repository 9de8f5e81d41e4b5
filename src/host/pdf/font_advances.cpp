/*
 * Sums the advances of a text's characters in whole font units, finding each by binary search in
 * the table sorted by code, and divides by unitsPerEm once.
 */
#include "host/pdf/font_advances.h"

#include <algorithm>

#include "platform/cp866.h"

double FontAdvances::Ems(std::string_view utf8) const {
  long units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t code = cp866::NextUtf8(utf8, i);
    const FontAdvance* end = byCode + count;
    const FontAdvance* at =
        std::lower_bound(byCode, end, code, [](const FontAdvance& a, char32_t c) { return a.code < c; });
    units += at != end && at->code == code ? at->advance : missing;
  }
  return static_cast<double>(units) / unitsPerEm;
}
