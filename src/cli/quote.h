// Quoting outside input in a one-line message: a short stretch of it, with
// control characters and bytes that are not UTF-8 written as escapes ("\x1B",
// "\xFF"), and characters that would turn or break the line (bidirectional
// controls such as U+202E, C1 controls, line separators) as "\u202E", so a
// message stays one readable line whatever it quotes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kQuotedChars = 40;

// The text in double quotes, cut after kQuotedChars characters with "...".
std::string Quoted(std::string_view text);
// The whole text with the same escapes (a backslash too, so an escape is
// never mistaken for text), unquoted: a label or a name a record holds,
// printed so that no escape sequence in it reaches the terminal raw.
std::string Escaped(std::string_view text);
