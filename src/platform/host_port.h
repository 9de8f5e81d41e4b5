// The one seam between the emulated PC and the machine it runs on. A host
// front-end (the window, the headless runner, a test double) implements it;
// nothing on the PC side knows which one it talks to.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Display;

// One key event in PC terms, already translated by the host.
struct KeyEvent {
  enum class Kind : std::uint8_t {
    Char,      // an ordinary key: value is its code page 866 code
    Extended,  // an extended key: value is its scan code (read as 0, then scan)
    Raw,       // one key code delivered exactly as it is
    Break,     // Ctrl-Break
  };
  Kind kind = Kind::Char;
  std::uint8_t value = 0;
};

struct LocalTime {
  int year = 1980, month = 1, day = 1, dayOfWeek = 2;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

struct ProcessorInfo {
  std::string name;  // UTF-8
  unsigned mhz = 0;
};

class HostPort {
 public:
  virtual ~HostPort() = default;
  // The picture may have changed; the host shows it when it sees fit.
  virtual void Present(const Display& display) = 0;
  // The next key event if one is available now; never blocks. Every call is
  // the program asking the keyboard something.
  virtual std::optional<KeyEvent> PollKey() = 0;
  // The program has nothing to do until a key comes: block until one may be
  // available. Returns 0 to go on, or an exit code that ends the run.
  virtual int WaitForKey() = 0;
  // PollKey has just found no key. A host that knows none will ever come (a
  // script that has run out) returns an exit code that ends the run; a
  // program that polls between bouts of drawing would otherwise never stop.
  virtual int NoKeyComing() { return 0; }
  // Let ms milliseconds of clock time pass. Returns 0 or an exit code.
  virtual int Delay(std::uint32_t ms) = 0;
  virtual LocalTime Now() = 0;
  // One of the program's own console lines, in UTF-8, for the host's output.
  virtual void ConsoleLine(std::string_view utf8) = 0;
  virtual ProcessorInfo Processor() = 0;
};
