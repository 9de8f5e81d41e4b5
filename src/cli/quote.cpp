#include "cli/quote.h"

#include <cstdio>

namespace {
// The length of the well-formed UTF-8 sequence at s[i], or 0: no overlong
// form, no surrogate, nothing past U+10FFFF.
std::size_t Utf8Length(std::string_view s, std::size_t i, char32_t& code) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  code = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    code = code << 6 | (c & 0x3F);
  }
  static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return n;
}

// Characters that print nothing yet change what a terminal shows after
// them: the C1 controls, the bidirectional embeddings, overrides, isolates
// and marks (U+202E turns the rest of a line around), and the line and
// paragraph separators.
bool Invisible(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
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
    char32_t code = 0;
    const std::size_t n = Utf8Length(text, i, code);
    if (n == 0 || b < 0x20 || b == 0x7F || (b == '"' && inQuotes) || b == '\\') {
      out += Escape(b);
      ++i;
    } else if (Invisible(code)) {
      char hex[16];  // room for any code point, not only those shown so
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(code));
      out += hex;
      i += n;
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
