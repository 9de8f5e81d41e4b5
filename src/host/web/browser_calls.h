// What the web front-end asks of the page it runs in: the canvas, the keys
// the page has queued, timers, the local clock and the page's text. The
// waits are asynchronous in the browser; Asyncify turns them into calls that
// return when the browser wakes the program again.
#pragma once
#include <cstdint>

extern "C" {
// Milliseconds on the page's monotonic clock (performance.now()).
double BrowserNowMs();
// Gives the browser the time until ms have passed.
void BrowserSleep(double ms);
// Gives the browser the time until a key is queued, or ms have passed
// (ms < 0: until a key).
void BrowserWaitForKey(double ms);
// The oldest queued key press: its KeyboardEvent.code and key (UTF-8, cut to
// fit). Returns -1 when none is queued, else the modifiers: 1 Ctrl, 2 Alt,
// 4 Meta.
int BrowserNextKey(char* code, int codeSize, char* key, int keySize);
// The canvas takes a width x height picture's size (the whole of it is
// then sent), and a w x h RGBA rectangle of it is put at x, y.
void BrowserShowRect(int width, int height, const std::uint8_t* rgba, int x, int y, int w, int h);
// A picture is shown: every rectangle of it is on the canvas.
void BrowserPictureShown();
// The canvas's size on the screen in the screen's own pixels, which the
// picture is scaled to; 0 x 0 before the page is laid out.
void BrowserCanvasTarget(int* width, int* height);
// The program asked whether a key was pressed (the page keeps the moments).
void BrowserNoteKeyTest();
// The local time: year, month, day, day of week, hour, minute, second, ms.
void BrowserLocalTime(int* fields);
// The page address's clock=... value, "" when it has none.
void BrowserClockParameter(char* out, int size);
void BrowserConsoleLine(const char* utf8);
// The readout's line, shown under the canvas.
void BrowserReadout(const char* utf8);
// A sentence for the screen reader's live region, in language "ru" or "en".
void BrowserSay(const char* utf8, const char* language);
// The text screen's rows, one a line, for the screen reader.
void BrowserScreenRows(const char* utf8);
void BrowserProgramEnded(int code);

// The records program (page_records.h), once the page has loaded it; before
// that BrowserRecordsClaim says 0 for every path. Texts are written to out
// (size bytes) when they fit; the calls return the length they need.
int BrowserRecordsClaim(const char* path);
int BrowserRecordsList(const char* dir, char* out, int size);
int BrowserRecordsStat(const char* path, char* out, int size);
int BrowserRecordsRealPath(const char* path, char* out, int size);
// A handle, or minus the DOS error.
int BrowserRecordsOpen(const char* path);
// How many bytes came, or minus the DOS error.
int BrowserRecordsRead(int handle, std::uint8_t* into, int size);
int BrowserRecordsClose(int handle);
// The strip the records program made last (0: none yet), and where it lies
// in its record with the beats about it (page_records.cpp reads the text).
int BrowserRecordsStripSerial();
int BrowserRecordsStripPlace(char* out, int size);
// The program loaded a cardiogram: a record's strip (1), whose overview the
// page shows beside the canvas, or a file of the page's own (0).
void BrowserRecordStrip(int fromRecord);
}
