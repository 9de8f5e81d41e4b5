// The small pieces of JSON the front-ends write by hand: a string and a
// fixed-point number.
#pragma once
#include <string>
#include <string_view>

// A JSON string of UTF-8 text, quotes, backslashes and control characters
// escaped.
std::string JsonString(std::string_view utf8);
// A number with the given count of decimals.
std::string JsonFixed(double value, int decimals);
