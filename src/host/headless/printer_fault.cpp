#include "host/headless/printer_fault.h"

#include <charconv>

std::optional<PrinterFault> ParsePrinterFault(std::string_view text, std::string& error) {
  error = "--printer-fault wants offline@N or paperout@N, not \"" + std::string(text) + "\"";
  const auto at = text.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view kind = text.substr(0, at), count = text.substr(at + 1);
  PrinterFault fault;
  if (kind == "offline")
    fault.status = printer_status::kOffline;
  else if (kind == "paperout")
    fault.status = printer_status::kPaperOut;
  else
    return std::nullopt;
  auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), fault.after);
  if (count.empty() || ec != std::errc() || end != count.data() + count.size()) return std::nullopt;
  error.clear();
  return fault;
}
