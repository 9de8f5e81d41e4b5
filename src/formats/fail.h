// How a reader gives up: the reason goes to the caller's error text and the
// reading stops, in one statement: return Fail(error, "why").
#pragma once
#include <string>
#include <utility>

inline bool Fail(std::string& error, std::string why) {
  error = std::move(why);
  return false;
}
