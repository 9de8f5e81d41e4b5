// An in-memory host for unit tests: keys queued up front, a virtual clock
// that delays and waits move, console lines collected.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/host_printer.h"
#include "platform/host_port.h"
#include "platform/pc.h"
#include "memory_files.h"

class TestHost : public HostPort {
 public:
  std::deque<KeyEvent> keys;
  std::vector<std::string> consoleLines;  // UTF-8
  LocalTime clock{1998, 3, 5, 4, 9, 58, 0, 0};
  std::uint64_t elapsedMs = 0;
  int presents = 0;
  ProcessorInfo processor{"Test CPU", 33};
  int exitWhenOutOfKeys = 250;

  // Queues typed text (UTF-8; Cyrillic converted) as ordinary keys.
  void Type(const std::string& utf8) {
    for (char c : cp866::FromUtf8(utf8))
      keys.push_back({KeyEvent::Kind::Char, static_cast<std::uint8_t>(c)});
  }
  void Press(std::uint8_t code) { keys.push_back({KeyEvent::Kind::Char, code}); }
  void Extended(std::uint8_t scan) { keys.push_back({KeyEvent::Kind::Extended, scan}); }

  void Present(const Display&) override { ++presents; }
  std::optional<KeyEvent> PollKey() override {
    if (keys.empty()) return std::nullopt;
    KeyEvent k = keys.front();
    keys.pop_front();
    return k;
  }
  int WaitForKey() override { return keys.empty() ? exitWhenOutOfKeys : 0; }
  int Delay(std::uint32_t ms) override {
    elapsedMs += ms;
    return 0;
  }
  LocalTime Now() override { return clock; }
  void ConsoleLine(std::string_view utf8) override { consoleLines.emplace_back(utf8); }
  ProcessorInfo Processor() override { return processor; }
};

// A printer that keeps every byte it is sent; from byte number failAfter + 1
// on it answers failStatus (and keeps nothing more).
class TestPrinter : public HostPrinter {
 public:
  std::vector<std::uint8_t> bytes;
  std::size_t calls = 0, jobs = 0;
  std::size_t failAfter = static_cast<std::size_t>(-1);
  std::uint8_t failStatus = printer_status::kOffline;

  std::uint8_t PrintChar(std::uint8_t byte) override {
    if (calls++ >= failAfter) return failStatus;
    bytes.push_back(byte);
    return printer_status::kReady;
  }
  std::uint8_t Status() override { return calls >= failAfter ? failStatus : printer_status::kReady; }
  std::uint8_t EndJob() override {
    ++jobs;
    return Status();
  }
};

// A PC on a test host with in-memory files and a printer, for tests that
// drive one procedure. Its drives are mounted only when a test asks.
struct TestPc {
  explicit TestPc(std::size_t heapBytes = kDefaultHeapBytes) : pc({host, &files, &printer}, heapBytes) {}
  TestHost host;
  MemoryFiles files;
  TestPrinter printer;
  Pc pc;
};
