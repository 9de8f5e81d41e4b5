// The printer on the first parallel port, as the host provides it: one byte
// sent at a time and a status byte back, in the BIOS printer service's terms.
#pragma once
#include <cstdint>

namespace printer_status {
inline constexpr std::uint8_t kTimeOut = 0x01;
inline constexpr std::uint8_t kIoError = 0x08;
inline constexpr std::uint8_t kSelected = 0x10;
inline constexpr std::uint8_t kOutOfPaper = 0x20;
inline constexpr std::uint8_t kAcknowledge = 0x40;
inline constexpr std::uint8_t kNotBusy = 0x80;

// What a printer answers when all is well, when it is switched off line,
// and when its paper has run out (which also takes it off line).
inline constexpr std::uint8_t kReady = kNotBusy | kSelected;
inline constexpr std::uint8_t kOffline = kNotBusy | kIoError;
inline constexpr std::uint8_t kPaperOut = kNotBusy | kOutOfPaper | kIoError;
}  // namespace printer_status

class HostPrinter {
 public:
  virtual ~HostPrinter() = default;
  // Prints one byte; returns the status after it. A byte the printer cannot
  // take is lost, and the status says why.
  virtual std::uint8_t PrintChar(std::uint8_t byte) = 0;
  virtual std::uint8_t Status() = 0;
  // The program has sent a whole print job: what the host holds goes out,
  // and the next byte begins a new job. Returns the status after it, which
  // lacks the selected bit when bytes taken earlier could not go out.
  virtual std::uint8_t EndJob() { return Status(); }
};
