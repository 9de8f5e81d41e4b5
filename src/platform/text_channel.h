// A text output channel of the run-time: what one write statement puts out
// collects in a 128-byte buffer and is handed to the channel's device at the
// end of the statement, and earlier whenever the buffer fills.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <source_location>
#include <span>

struct Pc;

struct TextChannel;
// Sends the buffered bytes on and empties the buffer; returns 0 or the
// run-time error number of the failure.
using ChannelDevice = int (*)(Pc& pc, TextChannel& channel);

struct TextChannel {
  static constexpr std::size_t kBufferSize = 128;
  std::array<std::uint8_t, kBufferSize> buffer{};
  std::size_t count = 0;
  ChannelDevice device = nullptr;  // none: not set up for output
  std::uint8_t port = 0;           // which device unit, for the device's own use
};

// One write statement. A device failure stops the program with its error
// number, located at the statement; a channel never set up for output stops
// it with error 103.
void WriteChannel(Pc& pc, TextChannel& channel, std::span<const std::uint8_t> bytes,
                  std::source_location where = std::source_location::current());
