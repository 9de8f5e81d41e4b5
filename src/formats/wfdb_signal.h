// Samples of one WFDB signal, decoded from the bytes of its signal file.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "formats/wfdb_header.h"

// Reads up to out.size() bytes of a signal file at offset; returns how many
// it gave (fewer only at the end of the file), or -1 on a read error.
using ByteSource = std::function<long long(long long offset, std::span<std::uint8_t> out)>;

// Where one signal lies in its file: the signals that share the file form a
// frame, each with its samples per frame.
struct WfdbLayout {
  int format = 16;
  long long byteOffset = 0;
  int frameSamples = 1;   // samples of all signals in one frame
  int firstInFrame = 0;   // where this signal's samples begin in the frame
  int samplesPerFrame = 1;
  int skew = 0;
  // Read frame by frame, this signal's samples alone: for a source that
  // serves small reads cheaply (a file held in memory) and a frame of many
  // signals.
  bool strided = false;
};

WfdbLayout LayoutOf(const WfdbHeader& header, int signal);
// Every signal's layout at once, in one pass over the signals.
std::vector<WfdbLayout> LayoutsOf(const WfdbHeader& header);
// The bytes one frame of the signal's file takes.
long long FrameBytes(const WfdbLayout& layout);
// Frames a signal file of fileBytes holds in full.
long long FramesInFile(const WfdbLayout& layout, long long fileBytes);
// The sample value that marks "no reading" in a format.
int InvalidSample(int format);

// Decodes count consecutive samples of a file's sample stream, starting at
// stream sample `first` (all signals of a frame count), from bytes that begin
// at the file's first sample. Returns the number decoded, fewer when bytes
// end first.
long long DecodeStream(int format, std::span<const std::uint8_t> bytes, long long first, std::span<int> out);

// Adds up the samples of a file's first `frames` frames by their place in
// the frame: sums[k] (of layout.frameSamples) gains every frame's sample k,
// in unsigned arithmetic, as WFDB's checksums are made. False with a reason
// when the file ends first or cannot be read.
bool SumWfdbFrames(const WfdbLayout& layout, const ByteSource& source, long long frames, std::span<unsigned> sums,
                   std::string& error);

// Reads signal samples [first, first + out.size()) (each a sample of the
// signal, so frames times samples per frame) in ADC units. False with a
// reason when the file ends first or cannot be read.
bool ReadWfdbSamples(const WfdbLayout& layout, const ByteSource& source, long long first, std::span<int> out,
                     std::string& error);
