// What the text screen means to someone who cannot see it: which screen it
// is, the one thing a key would act on (the menu item under the bar, the
// chooser entry under the highlight, the form field and what is typed in
// it), and its rows as plain text. Read from the display's cells alone.
#pragma once
#include <string>
#include <vector>

struct Display;

struct ScreenMeaning {
  // "menu", "confirm", "chooser", "form", or "text" for any other screen.
  std::string screen;
  std::string sentence;           // UTF-8, the program's own words
  std::vector<std::string> rows;  // the rows that hold text, frames and shading left out
};

ScreenMeaning ReadTextScreen(const Display& display);
