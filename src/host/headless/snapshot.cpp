#include "host/headless/snapshot.h"

#include <cstdio>
#include <filesystem>

#include "host/picture/picture.h"
#include "host/common/temp_file.h"
#include "platform/cp866.h"
#include "platform/display.h"

bool WriteSnapshot(const std::string& dir, const std::string& name, const Display& d,
                   const LocalTime& clock, std::string& error, const std::string& readoutJson) {
  const std::string base = (dir.empty() ? std::string(".") : dir) + "/" + name;
  std::string txt, attr;
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextCols; ++col) {
      int cell = (row * kTextCols + col) * 2;
      txt += cp866::GlyphUtf8(d.colourText[cell]);
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", d.colourText[cell + 1]);
      attr += hex;
    }
    txt += '\n';
    attr += '\n';
  }
  char fields[200];
  std::snprintf(fields, sizeof fields,
                "{\"mode\": \"%s\", \"cursor\": [%d, %d], \"cursor_visible\": %s, \"attr\": %d, "
                "\"clock\": \"%02d:%02d:%02d\"",
                d.mode == Display::Mode::Text ? "text" : "graphics", d.cursorCol, d.cursorRow,
                CursorVisible(d) ? "true" : "false", d.consoleAttr, clock.hour, clock.minute, clock.second);
  const std::string json = fields + (readoutJson.empty() ? "" : ", \"readout\": " + readoutJson) + "}\n";
  Picture picture;
  RenderPicture(d, true, true, picture);
  // Files from an earlier snapshot are removed, not overwritten: ext4 pushes
  // a file replaced by truncation or renaming out to the disk at once, which
  // costs each run of a script a few milliseconds.
  for (const char* extension : {".txt", ".attr", ".json", ".png"}) {
    std::error_code ignored;
    std::filesystem::remove(base + extension, ignored);
  }
  if (!WriteFileWhole(base + ".txt", txt) || !WriteFileWhole(base + ".attr", attr) ||
      !WriteFileWhole(base + ".json", json) || !WritePng(base + ".png", picture)) {
    error = "cannot write snapshot " + base;
    return false;
  }
  return true;
}
