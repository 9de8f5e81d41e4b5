// Code page 866: the one table shared by the fonts, file names, key input and
// snapshots, and the compile-time helper that turns readable UTF-8 literals
// into the bytes the screen and the files hold.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp866 {

// What each code shows, as Unicode. Codes 1-31 and 127 show the PC's symbol
// glyphs; 0 shows as a blank.
inline constexpr char32_t kGlyphs[256] = {
    U' ',  U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    U'А', U'Б', U'В', U'Г', U'Д', U'Е', U'Ж', U'З', U'И', U'Й', U'К', U'Л', U'М', U'Н', U'О', U'П',
    U'Р', U'С', U'Т', U'У', U'Ф', U'Х', U'Ц', U'Ч', U'Ш', U'Щ', U'Ъ', U'Ы', U'Ь', U'Э', U'Ю', U'Я',
    U'а', U'б', U'в', U'г', U'д', U'е', U'ж', U'з', U'и', U'й', U'к', U'л', U'м', U'н', U'о', U'п',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'р', U'с', U'т', U'у', U'ф', U'х', U'ц', U'ч', U'ш', U'щ', U'ъ', U'ы', U'ь', U'э', U'ю', U'я',
    U'Ё', U'ё', U'Є', U'є', U'Ї', U'ї', U'Ў', U'ў', U'°', U'∙', U'·', U'√', U'№', U'¤', U'■', U'\u00A0',
};

// The code of a Unicode character: control characters map to themselves,
// everything else through the glyph table; -1 when code page 866 lacks it.
constexpr int FromUnicode(char32_t c) {
  if (c < 0x20 || (c >= 0x20 && c < 0x7F)) return static_cast<int>(c);
  for (int i = 0x80; i < 256; ++i)
    if (kGlyphs[i] == c) return i;
  if (c == U'⌂' || c == 0x7F) return 0x7F;
  return -1;
}

// Decodes one UTF-8 sequence at s[i], advancing i; returns 0xFFFD on a fault.
constexpr char32_t NextUtf8(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t c = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return 0xFFFD;
    auto t = static_cast<unsigned char>(s[i]);
    if ((t & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (t & 0x3F);
    ++i;
  }
  return c;
}

// UTF-8 to code page 866; characters the code page lacks are dropped.
std::string FromUtf8(std::string_view utf8);
// Code page 866 to UTF-8, each byte as the glyph it shows.
std::string ToUtf8(std::string_view bytes);
// One code as UTF-8.
std::string GlyphUtf8(std::uint8_t code);

namespace detail {
template <std::size_t N>
struct Utf8Literal {
  char text[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr std::size_t Encoded() const {
    std::size_t n = 0;
    std::string_view s(text, N - 1);
    for (std::size_t i = 0; i < s.size();) {
      if (FromUnicode(NextUtf8(s, i)) >= 0) ++n;
    }
    return n;
  }
};

template <Utf8Literal L>
constexpr auto Encode() {
  std::array<char, L.Encoded() + 1> out{};
  std::string_view s(L.text, sizeof(L.text) - 1);
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    int code = FromUnicode(NextUtf8(s, i));
    if (code >= 0) out[n++] = static_cast<char>(code);
  }
  return out;
}

template <Utf8Literal L>
inline constexpr auto kEncoded = Encode<L>();
}  // namespace detail

}  // namespace cp866

// "Текст"_cp is the code page 866 form of a UTF-8 literal, made at compile time.
template <cp866::detail::Utf8Literal L>
constexpr std::string_view operator""_cp() {
  return std::string_view(cp866::detail::kEncoded<L>.data(), cp866::detail::kEncoded<L>.size() - 1);
}
