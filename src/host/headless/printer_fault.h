// A printer that fails on purpose, for tests: it passes the first bytes on
// to the real sink and answers every later one with a fault, writing nothing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_printer.h"

struct PrinterFault {
  std::uint8_t status = printer_status::kOffline;
  std::uint64_t after = 0;  // bytes accepted before the fault
};

// "offline@N" or "paperout@N"; nothing, with error set, for anything else.
std::optional<PrinterFault> ParsePrinterFault(std::string_view text, std::string& error);

class FaultyPrinter : public HostPrinter {
 public:
  FaultyPrinter(HostPrinter& sink, PrinterFault fault) : sink_(sink), fault_(fault) {}
  std::uint8_t PrintChar(std::uint8_t byte) override {
    if (sent_ >= fault_.after) return fault_.status;
    ++sent_;
    return sink_.PrintChar(byte);
  }
  std::uint8_t Status() override { return sent_ >= fault_.after ? fault_.status : sink_.Status(); }
  // Every byte the sink was given, it answers for.
  std::uint8_t EndJob() override { return sink_.EndJob(); }

 private:
  HostPrinter& sink_;
  PrinterFault fault_;
  std::uint64_t sent_ = 0;
};
