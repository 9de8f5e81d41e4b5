#include "cli/quote.h"

#include <cstdio>

namespace {
// The length of the well-formed UTF-8 sequence at s[i], or 0.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  if (n == 2 && b < 0xC2) return 0;  // an overlong form of an ASCII character
  return n;
}

std::string Escape(unsigned char b) {
  switch (b) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '"': return "\\\"";
    case '\\': return "\\\\";
    default: break;
  }
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02X", b);
  return hex;
}

// Up to most characters of text from i on, escaped; i is left after the
// last one taken.
std::string EscapedRun(std::string_view text, std::size_t& i, std::size_t most, bool inQuotes) {
  std::string out;
  for (std::size_t shown = 0; i < text.size() && shown < most; ++shown) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t n = Utf8Length(text, i);
    // C1 controls (U+0080-U+009F) are as unprintable as C0 ones.
    const bool c1 = n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (n == 0 || b < 0x20 || b == 0x7F || (b == '"' && inQuotes) || b == '\\' || c1) {
      const std::size_t bytes = c1 ? 2 : 1;
      for (std::size_t k = 0; k < bytes; ++k) out += Escape(static_cast<unsigned char>(text[i + k]));
      i += bytes;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}
}  // namespace

std::string Quoted(std::string_view text) {
  std::size_t i = 0;
  std::string out = "\"" + EscapedRun(text, i, kQuotedChars, true) + '"';
  if (i < text.size()) out += "...";
  return out;
}

std::string Escaped(std::string_view text) {
  std::size_t i = 0;
  return EscapedRun(text, i, text.size(), false);
}
