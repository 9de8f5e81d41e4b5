#include "print/hardcopy.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/graphics.h"
#include "platform/pc.h"
#include "platform/text_channel.h"
#include "print/printer_out.h"

namespace {
constexpr std::uint8_t kEsc = 27;

struct Command {
  std::array<std::uint8_t, 3> bytes;
  std::size_t size;
};

std::optional<Command> BitImageCommand(std::int16_t mode) {
  switch (mode) {
    case -1: return Command{{kEsc, 'K'}, 2};
    case -2: return Command{{kEsc, 'L'}, 2};
    case -3: return Command{{kEsc, 'Y'}, 2};
    case -4: return Command{{kEsc, 'Z'}, 2};
    default:
      if (mode >= 0 && mode <= 7) return Command{{kEsc, '*', static_cast<std::uint8_t>(mode)}, 3};
      return std::nullopt;
  }
}

// One write statement to PrinterOut, and so one hand-over to the printer.
void Put(Pc& pc, TextChannel& out, std::span<const std::uint8_t> bytes,
         std::source_location where = std::source_location::current()) {
  WriteChannel(pc, out, bytes, where);
}
}  // namespace

void HardCopy(Pc& pc, TextChannel& out, std::int16_t mode) {
  const std::optional<Command> command = BitImageCommand(mode);
  if (!command) return;
  const ViewPort view = GetViewSettings(pc);
  const int width = view.x2 - view.x1 + 1;
  const int last = view.y2 - view.y1;
  // The band's command and its column count, low byte first.
  std::array<std::uint8_t, 5> head{};
  std::copy_n(command->bytes.begin(), command->size, head.begin());
  head[command->size] = static_cast<std::uint8_t>(width % 256);
  head[command->size + 1] = static_cast<std::uint8_t>(width / 256);
  const std::span<const std::uint8_t> bandHead(head.data(), command->size + 2);

  // Line spacing 24/216 inch: 8 dots at 72 dots per inch, so bands abut.
  Put(pc, out, std::array<std::uint8_t, 3>{kEsc, '3', 24});
  for (int r = 0; r <= last; r += 8) {
    Put(pc, out, bandHead);
    const int rows = r + 7 <= last ? 8 : last - r + 1;
    for (int i = 0; i < width; ++i) {
      std::uint8_t column = 0;
      for (int k = 0; k < rows; ++k)
        if (GetPixel(pc, view.x1 + i, view.y1 + r + k) != 0) column |= static_cast<std::uint8_t>(0x80 >> k);
      Put(pc, out, std::array<std::uint8_t, 1>{column});
    }
    Put(pc, out, std::array<std::uint8_t, 2>{13, 10});
  }
  // The printout is whole: a host that spools it closes the job now.
  EndPrinterJob(pc, out);
}
