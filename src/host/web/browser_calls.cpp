// The page side of browser_calls.h. Module.velmor is the page's own state,
// set up by page.js before the program starts.
#include "host/web/browser_calls.h"

#include <emscripten.h>

extern "C" {

double BrowserNowMs() { return emscripten_get_now(); }

// Asyncify unwinds the C++ stack here and rewinds it when the timer calls wakeUp. Only the timer
// ends this wait; a key queued meanwhile does not shorten it.
EM_JS(void, BrowserSleep, (double ms), {
  Asyncify.handleSleep(function(wakeUp) { setTimeout(function() { wakeUp(0); }, ms); });
});

// Every call goes through handleSleep, even with a key queued already: the
// same call is made again when the program is woken, and must end the
// rewinding there.
EM_JS(void, BrowserWaitForKey, (double ms), {
  var v = Module.velmor;
  Asyncify.handleSleep(function(wakeUp) {
    // A wakeUp called before handleSleep returns lets the program go on without unwinding its
    // stack.
    if (v.keys.length > 0) {
      wakeUp(0);
      return;
    }
    // The program writes its files only between keys: the downloads are
    // looked at once a key has come, not at every timed wake of a wait.
    if (v.keysTaken) {
      // Cleared before the call, so later waits skip programWaits until the flag is set again.
      v.keysTaken = false;
      v.programWaits();
    }
    var timer = null;
    // Ends the wait once, by key or by timeout. Clearing the timer matters: a leftover one would
    // find the next wait's v.wake and end that wait early.
    v.wake = function() {
      v.wake = null;
      if (timer !== null) clearTimeout(timer);
      wakeUp(0);
    };
    // A wait of 0 ms still sets a timer, so the browser gets a turn; a negative one sets none.
    if (ms >= 0) timer = setTimeout(function() { if (v.wake) v.wake(); }, ms);
  });
});

// Takes the key off the queue. Ctrl with Alt gives 1 | 2 = 3, and 0 is a key without modifiers, so
// an empty queue needs -1; code and key are then left unwritten.
EM_JS(int, BrowserNextKey, (char* code, int codeSize, char* key, int keySize), {
  var k = Module.velmor.keys.shift();
  if (!k) return -1;
  stringToUTF8(k.code, code, codeSize);
  stringToUTF8(k.key, key, keySize);
  return (k.ctrl ? 1 : 0) | (k.alt ? 2 : 0) | (k.meta ? 4 : 0);
});

// rgba holds w * h * 4 bytes with no gap between rows: 8 x 2 pixels take 64. putImageData copies
// them before returning, so the caller may reuse the buffer.
EM_JS(void, BrowserShowRect, (int width, int height, const std::uint8_t* rgba, int x, int y, int w, int h), {
  var v = Module.velmor;
  var canvas = v.canvas;
  if (canvas.width != width || canvas.height != height) {
    // Assigning a canvas size erases the picture, even when the value is the same, hence the
    // comparison first.
    canvas.width = width;
    canvas.height = height;
    v.context = null;
  }
  if (!v.context) v.context = canvas.getContext("2d", {alpha: false});
  v.context.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h), x, y);
});

EM_JS(void, BrowserPictureShown, (), { Module.velmor.pictureShown(); });

// HEAP32 counts in four-byte integers, so a pointer is shifted by two: address 1024 is index 256.
EM_JS(void, BrowserCanvasTarget, (int* width, int* height), {
  var t = Module.velmor.target;
  HEAP32[width >> 2] = t.width;
  HEAP32[height >> 2] = t.height;
});

EM_JS(void, BrowserNoteKeyTest, (), { Module.velmor.noteKeyTest(); });

// fields must have room for eight ints. One Date supplies them all, so they agree across a
// midnight; getMonth counts from 0, hence the + 1.
EM_JS(void, BrowserLocalTime, (int* fields), {
  var now = new Date();
  var values = [now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getDay(),
                now.getHours(), now.getMinutes(), now.getSeconds(), now.getMilliseconds()];
  for (var i = 0; i < values.length; i++) HEAP32[(fields >> 2) + i] = values[i];
});

EM_JS(void, BrowserClockParameter, (char* out, int size), {
  stringToUTF8(new URLSearchParams(location.search).get("clock") || "", out, size);
});

EM_JS(void, BrowserConsoleLine, (const char* utf8), { Module.velmor.consoleLine(UTF8ToString(utf8)); });

EM_JS(void, BrowserReadout, (const char* utf8), { Module.velmor.readout(UTF8ToString(utf8)); });

EM_JS(void, BrowserSay, (const char* utf8, const char* language), {
  Module.velmor.say(UTF8ToString(utf8), UTF8ToString(language));
});

EM_JS(void, BrowserScreenRows, (const char* utf8), { Module.velmor.screenRows(UTF8ToString(utf8)); });

EM_JS(void, BrowserProgramEnded, (int code), { Module.velmor.programEnded(code); });

EM_JS(int, BrowserRecordsClaim, (const char* path), {
  var r = Module.velmor.records;
  return r ? r.ccall("RecordsClaims", "number", ["string"], [UTF8ToString(path)]) : 0;
});

// The length excludes the closing zero, so a text fits only when shorter than size. With 4096
// bytes, a text of 5000 leaves out untouched and returns 5000; PageRecords then asks again with
// 5001.
EM_JS(int, BrowserRecordsList, (const char* dir, char* out, int size), {
  var text = Module.velmor.recordsText("RecordsList", UTF8ToString(dir));
  var length = lengthBytesUTF8(text);
  if (length < size) stringToUTF8(text, out, size);
  return length;
});

EM_JS(int, BrowserRecordsStat, (const char* path, char* out, int size), {
  var text = Module.velmor.recordsText("RecordsStat", UTF8ToString(path));
  var length = lengthBytesUTF8(text);
  if (length < size) stringToUTF8(text, out, size);
  return length;
});

EM_JS(int, BrowserRecordsRealPath, (const char* path, char* out, int size), {
  var text = Module.velmor.recordsText("RecordsRealPath", UTF8ToString(path));
  var length = lengthBytesUTF8(text);
  if (length < size) stringToUTF8(text, out, size);
  return length;
});

EM_JS(int, BrowserRecordsOpen, (const char* path), {
  return Module.velmor.records.ccall("RecordsOpen", "number", ["string"], [UTF8ToString(path)]);
});

// The records program has a memory of its own, so the bytes pass through a buffer there. Its
// HEAPU8 is looked up after the call, which may have grown that memory.
EM_JS(int, BrowserRecordsRead, (int handle, std::uint8_t* into, int size), {
  var r = Module.velmor.records;
  var buffer = r._malloc(size);
  var got = r.ccall("RecordsRead", "number", ["number", "number", "number"], [handle, buffer, size]);
  if (got > 0) HEAPU8.set(r.HEAPU8.subarray(buffer, buffer + got), into);
  r._free(buffer);
  return got;
});

EM_JS(int, BrowserRecordsClose, (int handle), {
  return Module.velmor.records.ccall("RecordsClose", "number", ["number"], [handle]);
});

EM_JS(int, BrowserRecordsStripSerial, (), {
  var r = Module.velmor.records;
  return r ? r.ccall("RecordsStripSerial", "number", [], []) : 0;
});

// Needs the records program loaded; PageRecords asks only after a nonzero serial.
EM_JS(int, BrowserRecordsStripPlace, (char* out, int size), {
  var r = Module.velmor.records;
  var buffer = r._malloc(size);
  var length = r.ccall("RecordsStripPlace", "number", ["number", "number"], [buffer, size]);
  if (length < size) stringToUTF8(r.UTF8ToString(buffer, length), out, size);
  r._free(buffer);
  return length;
});

EM_JS(void, BrowserRecordStrip, (int fromRecord), { Module.velmor.recordStrip(fromRecord !== 0); });

}  // extern "C"
