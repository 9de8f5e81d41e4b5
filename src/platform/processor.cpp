#include "platform/processor.h"

#include <algorithm>

#include "platform/pc.h"

std::string ProcessorName(Pc& pc) { return cp866::FromUtf8(pc.host.Processor().name); }

std::uint16_t ProcessorMhz(Pc& pc) {
  return static_cast<std::uint16_t>(std::min(pc.host.Processor().mhz, 65535u));
}
