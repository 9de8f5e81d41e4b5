#include "platform/text_channel.h"

#include "platform/runtime_error.h"

namespace {
constexpr int kFileNotOpen = 103;
}

void WriteChannel(Pc& pc, TextChannel& channel, std::span<const std::uint8_t> bytes, std::source_location where) {
  if (!channel.device) RunError(pc, kFileNotOpen, where);
  auto handOver = [&] {
    if (int error = channel.device(pc, channel)) RunError(pc, error, where);
  };
  for (std::uint8_t b : bytes) {
    if (channel.count == TextChannel::kBufferSize) handOver();
    channel.buffer[channel.count++] = b;
  }
  handOver();
}
