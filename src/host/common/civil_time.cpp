#include "host/common/civil_time.h"

#include <cstdio>
#include <string>

bool ParseCivilTime(std::string_view text, char separator, std::time_t& out) {
  const std::string s(text);
  int y, mo, d, h, mi, se;
  char tail;
  if (s.size() != 19 || std::sscanf(s.c_str(), "%4d-%2d-%2d%*c%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail) != 6)
    return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool between = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
    if (!between && (s[i] < '0' || s[i] > '9')) return false;  // sscanf would take signs and blanks
  }
  if (s[4] != '-' || s[7] != '-' || s[10] != separator || s[13] != ':' || s[16] != ':') return false;
  if (y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || se > 59 || h < 0 || mi < 0 || se < 0)
    return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > days[mo - 1] + (mo == 2 && leap ? 1 : 0)) return false;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = se;
  out = timegm(&tm);
  return true;
}
