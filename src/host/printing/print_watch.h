// What the host sees of the program's printouts, for the readout: a print
// job ending. It wraps the host's printer and changes nothing that passes
// through.
#pragma once
#include <functional>
#include <string>

#include "platform/host_printer.h"

// Tells onJob when a print job has gone out whole.
class PrintWatch : public HostPrinter {
 public:
  PrintWatch(HostPrinter& inner, std::function<void()> onJob) : inner_(inner), onJob_(std::move(onJob)) {}
  std::uint8_t PrintChar(std::uint8_t byte) override { return inner_.PrintChar(byte); }
  std::uint8_t Status() override { return inner_.Status(); }
  std::uint8_t EndJob() override;

 private:
  HostPrinter& inner_;
  std::function<void()> onJob_;
};

// Where the last printout of a printer went, as a person would look for it:
// for a file or device, its picture where one is kept, else the file or
// device; for any other printer, destination as the user named it.
std::string PrintoutPlace(const HostPrinter& printer, const std::string& destination);
