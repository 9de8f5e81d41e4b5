#include "formats/wfdb_signal.h"

#include <algorithm>
#include <vector>

#include "formats/fail.h"

namespace {
// Bits one sample takes in the stream.
int SampleBits(int format) {
  switch (format) {
    case 80: return 8;
    case 212: return 12;
    case 24: return 24;
    case 32: return 32;
    default: return 16;  // 16, 61, 160
  }
}

int Signed(std::uint32_t v, int bits) {
  std::uint32_t sign = 1u << (bits - 1);
  return static_cast<int>(v ^ sign) - static_cast<int>(sign);
}

// Sample n of the stream, from bytes that begin where sample `base` begins
// (base is even for format 212, whose samples come in pairs of three bytes).
int Sample(int format, std::span<const std::uint8_t> b, long long n) {
  auto at = [&](long long i) { return static_cast<std::uint32_t>(b[static_cast<std::size_t>(i)]); };
  switch (format) {
    case 80: return static_cast<int>(at(n)) - 128;
    case 16: return Signed(at(2 * n) | at(2 * n + 1) << 8, 16);
    case 61: return Signed(at(2 * n + 1) | at(2 * n) << 8, 16);
    case 160: return static_cast<int>(at(2 * n) | at(2 * n + 1) << 8) - 32768;
    case 24: return Signed(at(3 * n) | at(3 * n + 1) << 8 | at(3 * n + 2) << 16, 24);
    case 32: return static_cast<std::int32_t>(at(4 * n) | at(4 * n + 1) << 8 | at(4 * n + 2) << 16 | at(4 * n + 3) << 24);
    case 212: {
      long long pair = 3 * (n / 2);
      // The first of a pair: the first byte and the low four bits of the
      // second; the other: the high four bits of the second and the third.
      return n % 2 == 0 ? Signed(at(pair) | (at(pair + 1) & 0x0F) << 8, 12)
                        : Signed(at(pair + 2) | (at(pair + 1) & 0xF0) << 4, 12);
    }
  }
  return 0;
}

// Bytes from the start of the sample stream to the unit that holds sample n.
long long UnitStart(int format, long long n, long long& unitFirst) {
  if (format == 212) {
    unitFirst = n - n % 2;
    return unitFirst / 2 * 3;
  }
  unitFirst = n;
  return n * SampleBits(format) / 8;
}

// Bytes needed for samples [unitFirst, end) of the stream.
long long SpanBytes(int format, long long count) {
  if (format == 212) return (count + 1) / 2 * 3;
  return count * SampleBits(format) / 8;
}
// Whether sample k of bytes that begin on a unit is wholly there.
bool Held(int format, std::span<const std::uint8_t> b, long long k) {
  if (SpanBytes(format, k + 1) <= static_cast<long long>(b.size())) return true;
  // Format 212's first sample of a pair needs only two of its bytes.
  return format == 212 && k % 2 == 0 && 3 * (k / 2) + 2 <= static_cast<long long>(b.size());
}
}  // namespace

WfdbLayout LayoutOf(const WfdbHeader& header, int signal) {
  WfdbLayout l;
  const WfdbSignalSpec& s = header.signals[static_cast<std::size_t>(signal)];
  l.format = s.format;
  l.byteOffset = s.byteOffset;
  l.samplesPerFrame = s.samplesPerFrame;
  l.skew = s.skew;
  l.frameSamples = 0;
  for (std::size_t i = 0; i < header.signals.size(); ++i) {
    const WfdbSignalSpec& o = header.signals[i];
    if (o.file != s.file) continue;
    if (static_cast<int>(i) == signal) l.firstInFrame = l.frameSamples;
    l.frameSamples += o.samplesPerFrame;
    // The first signal of a file sets where its samples begin.
    if (l.frameSamples == o.samplesPerFrame) l.byteOffset = o.byteOffset;
  }
  return l;
}

std::vector<WfdbLayout> LayoutsOf(const WfdbHeader& header) {
  // The signals of a file lie next to each other (ParseWfdbHeader sees to
  // it), so one pass over each run of them lays out the whole record.
  std::vector<WfdbLayout> out(header.signals.size());
  for (std::size_t from = 0; from < header.signals.size();) {
    std::size_t to = from;
    int width = 0;
    while (to < header.signals.size() && header.signals[to].file == header.signals[from].file)
      width += header.signals[to++].samplesPerFrame;
    int place = 0;
    for (std::size_t i = from; i < to; ++i) {
      const WfdbSignalSpec& s = header.signals[i];
      out[i] = WfdbLayout{s.format, header.signals[from].byteOffset, width, place, s.samplesPerFrame, s.skew};
      place += s.samplesPerFrame;
    }
    from = to;
  }
  return out;
}

long long FrameBytes(const WfdbLayout& l) { return static_cast<long long>(l.frameSamples) * SampleBits(l.format) / 8; }

long long FramesInFile(const WfdbLayout& l, long long fileBytes) {
  long long bytes = fileBytes - l.byteOffset;
  if (bytes <= 0) return 0;
  long long samples = l.format == 212 ? bytes / 3 * 2 + (bytes % 3 == 2 ? 1 : 0) : bytes * 8 / SampleBits(l.format);
  return samples / l.frameSamples;
}

int InvalidSample(int format) {
  switch (format) {
    case 80: return -128;
    case 212: return -2048;
    case 24: return -8388608;
    case 32: return INT32_MIN;
    default: return -32768;
  }
}


long long DecodeStream(int format, std::span<const std::uint8_t> bytes, long long first, std::span<int> out) {
  long long unitFirst = 0;
  long long skip = UnitStart(format, first, unitFirst);
  if (skip > static_cast<long long>(bytes.size())) return 0;
  auto rest = bytes.subspan(static_cast<std::size_t>(skip));
  long long n = 0;
  for (; n < static_cast<long long>(out.size()); ++n) {
    long long k = first - unitFirst + n;  // index from the unit's start
    if (!Held(format, rest, k)) break;
    out[static_cast<std::size_t>(n)] = Sample(format, rest, k);
  }
  return n;
}

namespace {
// Stream samples [at, at + count) into out; false when the file ends first
// or cannot be read (the cause in error).
bool ReadStream(const WfdbLayout& l, const ByteSource& source, long long at, long long count,
                std::vector<std::uint8_t>& bytes, std::span<const std::uint8_t>& held, long long& base,
                std::string& error) {
  long long unitFirst = 0;
  const long long from = UnitStart(l.format, at, unitFirst);
  bytes.resize(static_cast<std::size_t>(SpanBytes(l.format, at - unitFirst + count)));
  const long long got = source(l.byteOffset + from, bytes);
  if (got < 0) return Fail(error, "cannot read the signal file");
  held = std::span<const std::uint8_t>(bytes.data(), static_cast<std::size_t>(got));
  base = at - unitFirst;  // the bytes begin at the unit of `at`
  return Held(l.format, held, base + count - 1);
}
}  // namespace

bool ReadWfdbSamples(const WfdbLayout& l, const ByteSource& source, long long first, std::span<int> out,
                     std::string& error) {
  if (out.empty()) return true;
  // Signal sample i lies in frame i / spf + skew, at place i % spf there.
  const long long spf = l.samplesPerFrame;
  const long long firstFrame = first / spf + l.skew;
  const long long lastFrame = (first + static_cast<long long>(out.size()) - 1) / spf + l.skew;
  const std::string past = "the signal file ends before sample " + std::to_string(first + static_cast<long long>(out.size()));
  std::vector<std::uint8_t> bytes;
  std::span<const std::uint8_t> held;
  long long base = 0;
  // Every frame must be whole, as a truncated file says the record is
  // damaged: the last one is read to its end.
  if (!ReadStream(l, source, (lastFrame + 1) * l.frameSamples - 1, 1, bytes, held, base, error))
    return error.empty() ? Fail(error, past) : false;
  if (l.strided) {
    // Frame by frame, only this signal's samples: a record of thousands of
    // signals then costs each one its own bytes.
    std::size_t i = 0;
    for (long long frame = firstFrame; frame <= lastFrame; ++frame) {
      if (!ReadStream(l, source, frame * l.frameSamples + l.firstInFrame, spf, bytes, held, base, error))
        return error.empty() ? Fail(error, past) : false;
      for (long long k = frame == firstFrame ? first % spf : 0; k < spf && i < out.size(); ++k)
        out[i++] = Sample(l.format, held, base + k);
    }
    return true;
  }
  const long long streamFirst = firstFrame * l.frameSamples;
  if (!ReadStream(l, source, streamFirst, (lastFrame - firstFrame + 1) * l.frameSamples, bytes, held, base, error))
    return error.empty() ? Fail(error, past) : false;
  // Only this signal's samples are decoded from the frames.
  for (std::size_t i = 0; i < out.size(); ++i) {
    long long sample = first + static_cast<long long>(i);
    long long frame = sample / spf + l.skew - firstFrame;
    out[i] = Sample(l.format, held, base + frame * l.frameSamples + l.firstInFrame + sample % spf);
  }
  return true;
}

bool SumWfdbFrames(const WfdbLayout& l, const ByteSource& source, long long frames, std::span<unsigned> sums,
                   std::string& error) {
  const long long width = l.frameSamples;
  // About a megabyte of samples a stretch, whole frames, and an even number
  // of samples so that format 212's pairs are never split.
  long long chunkFrames = std::max(1LL, (1LL << 18) / width);
  if (chunkFrames % 2) ++chunkFrames;
  const long long chunk = chunkFrames * width;
  std::vector<std::uint8_t> bytes;
  std::vector<int> stream;
  for (long long first = 0; first < frames * width;) {
    const long long count = std::min(chunk, frames * width - first);
    long long unitFirst = 0;
    const long long from = UnitStart(l.format, first, unitFirst);
    bytes.resize(static_cast<std::size_t>(SpanBytes(l.format, first - unitFirst + count)));
    const long long got = source(l.byteOffset + from, bytes);
    if (got < 0) return Fail(error, "cannot read the signal file");
    stream.resize(static_cast<std::size_t>(count));
    if (DecodeStream(l.format, std::span<const std::uint8_t>(bytes.data(), static_cast<std::size_t>(got)),
                     first - unitFirst, stream) < count)
      return Fail(error, "the signal file ends before frame " + std::to_string(frames));
    // Each stretch begins on a frame.
    std::size_t k = 0;
    for (int v : stream) {
      sums[k] += static_cast<unsigned>(v);
      if (++k == sums.size()) k = 0;
    }
    first += count;
  }
  return true;
}
