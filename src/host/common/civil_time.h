// A clock's start as the user gives it: "YYYY-MM-DD HH:MM:SS", with the
// date and the time joined by the separator the front-end takes (a blank on
// the command line, "T" in a web address).
#pragma once
#include <ctime>
#include <string_view>

// Civil seconds (as if UTC) of the text, or false when it is no such time
// between 1980 and 2099; the clock runs on from there without time zones or
// daylight saving.
bool ParseCivilTime(std::string_view text, char separator, std::time_t& out);
