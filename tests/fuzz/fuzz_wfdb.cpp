// libFuzzer target: the WFDB header parser and the signal decoder. The input
// is a header's text, a NUL, then the bytes of its signal file; every signal
// the header describes is read from those bytes, in a few stretches.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formats/wfdb_header.h"
#include "formats/wfdb_signal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::size_t cut = all.find('\0');
  std::string_view text = all.substr(0, cut);
  std::span<const std::uint8_t> bytes;
  if (cut != std::string_view::npos) bytes = std::span<const std::uint8_t>(data + cut + 1, size - cut - 1);

  // The decoder on its own, over the bytes, from each place, in each format.
  for (int format : {16, 24, 32, 61, 80, 160, 212}) {
    std::vector<int> out(64);
    for (long long first : {0LL, 1LL, 7LL}) {
      long long n = DecodeStream(format, bytes, first, out);
      if (n < 0 || n > static_cast<long long>(out.size())) std::abort();
    }
  }

  WfdbHeader h;
  std::string error;
  if (!ParseWfdbHeader(text, h, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  ByteSource source = [&](long long offset, std::span<std::uint8_t> out) -> long long {
    if (offset < 0) return -1;
    if (offset >= static_cast<long long>(bytes.size())) return 0;
    std::size_t n = std::min(out.size(), bytes.size() - static_cast<std::size_t>(offset));
    std::copy_n(bytes.begin() + offset, n, out.begin());
    return static_cast<long long>(n);
  };
  const std::vector<WfdbLayout> layouts = LayoutsOf(h);
  for (std::size_t i = 0; i < h.signals.size() && i < 64; ++i) {
    WfdbLayout layout = layouts[i];
    // Odd signals are read frame by frame, as a file held in memory is.
    layout.strided = i % 2 == 1;
    long long frames = FramesInFile(layout, static_cast<long long>(bytes.size()));
    long long length = std::max(0LL, std::min(frames, 1LL << 20) - layout.skew) * layout.samplesPerFrame;
    for (long long first : {0LL, length / 2, length - 3}) {
      if (first < 0 || length <= 0) continue;
      std::vector<int> out(static_cast<std::size_t>(std::min(16LL, length - first)));
      // Inside what the file holds, a read must succeed.
      if (!ReadWfdbSamples(layout, source, first, out, error)) std::abort();
    }
    std::vector<int> past(4);
    ReadWfdbSamples(layout, source, length, past, error);
  }
  return 0;
}
