// The WFDB header parser and the signal decoder, on texts and bytes made here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/wfdb_header.h"
#include "formats/wfdb_signal.h"

namespace {
ByteSource Bytes(const std::vector<std::uint8_t>& bytes) {
  return [&bytes](long long offset, std::span<std::uint8_t> out) -> long long {
    long long n = 0;
    for (; n < static_cast<long long>(out.size()) && offset + n < static_cast<long long>(bytes.size()); ++n)
      out[static_cast<std::size_t>(n)] = bytes[static_cast<std::size_t>(offset + n)];
    return n;
  };
}

// The samples read through the signal's own layout; the record's layouts
// made at once, and reading frame by frame, must give the same.
std::vector<int> Read(const WfdbHeader& h, int signal, const std::vector<std::uint8_t>& bytes, long long first,
                      std::size_t n) {
  std::vector<int> out(n);
  std::string error;
  EXPECT_TRUE(ReadWfdbSamples(LayoutOf(h, signal), Bytes(bytes), first, out, error)) << error;
  WfdbLayout laid = LayoutsOf(h)[static_cast<std::size_t>(signal)];
  for (bool strided : {false, true}) {
    laid.strided = strided;
    std::vector<int> again(n);
    EXPECT_TRUE(ReadWfdbSamples(laid, Bytes(bytes), first, again, error)) << error;
    EXPECT_EQ(again, out) << "signal " << signal << (strided ? ", frame by frame" : ", laid out at once");
    std::vector<int> past(1);
    EXPECT_FALSE(ReadWfdbSamples(laid, Bytes(bytes), first + static_cast<long long>(n) + 64, past, error));
  }
  return out;
}

WfdbHeader Parse(const std::string& text) {
  WfdbHeader h;
  std::string error;
  EXPECT_TRUE(ParseWfdbHeader(text, h, error)) << error;
  return h;
}
}  // namespace

TEST(WfdbHeader, ReadsTheRecordAndSignalLines) {
  WfdbHeader h = Parse(
      "# first\n"
      "rec 3 360/720(12) 650000 10:20:30.5 05/03/1998\r\n"
      "rec.dat 212 200 11 1024 995 -22131 0 MLII\n"
      "\n"
      "rec.dat 212x2:3+512 100(-5)/uV 11 1024 1011 20052 0 ECG lead V5\n"
      "other.dat 16 0 16 7\n"
      "# 69 M 1085 1629 x1\n"
      "# Aldomet, Inderal\n");
  EXPECT_EQ(h.record, "rec");
  EXPECT_DOUBLE_EQ(h.frequency, 360);
  EXPECT_EQ(h.frames, 650000);
  ASSERT_TRUE(h.start);
  EXPECT_TRUE(h.startHasDate);
  EXPECT_EQ(h.start->hour * 10000 + h.start->minute * 100, 102000);
  EXPECT_DOUBLE_EQ(h.start->second, 30.5);
  EXPECT_EQ(h.start->year * 10000 + h.start->month * 100 + h.start->day, 19980305);
  ASSERT_EQ(h.signals.size(), 3u);
  const auto& a = h.signals[0];
  EXPECT_EQ(a.format, 212);
  EXPECT_EQ(a.gain, 200);
  EXPECT_EQ(a.baseline, 1024);  // the ADC zero where no baseline is given
  EXPECT_EQ(a.units, "mV");
  EXPECT_EQ(a.description, "MLII");
  const auto& b = h.signals[1];
  EXPECT_EQ(b.samplesPerFrame, 2);
  EXPECT_EQ(b.skew, 3);
  EXPECT_EQ(b.byteOffset, 512);
  EXPECT_EQ(b.gain, 100);
  EXPECT_EQ(b.baseline, -5);
  EXPECT_EQ(b.units, "uV");
  EXPECT_EQ(b.description, "ECG lead V5");
  const auto& c = h.signals[2];
  EXPECT_EQ(c.gain, 200);  // 0 means uncalibrated: the default gain
  EXPECT_EQ(c.baseline, 7);
  EXPECT_EQ(c.description, "");
  ASSERT_EQ(h.comments.size(), 2u);
  std::string age, sex;
  WfdbCommentFacts(h.comments, age, sex);
  EXPECT_EQ(age + "/" + sex, "69/M");
  age = sex = "";
  WfdbCommentFacts({"Diagnosis: none", "Age: 54, Sex: female"}, age, sex);
  EXPECT_EQ(age + "/" + sex, "54/female");
  // Only the record name and the number of signals are required.
  WfdbHeader bare = Parse("x 0\n");
  EXPECT_DOUBLE_EQ(bare.frequency, 250);
  EXPECT_EQ(bare.frames, 0);
  EXPECT_FALSE(bare.start);
}

TEST(WfdbHeader, RefusesMalformedHeaders) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"", "no record line"},
      {"# only a comment\n", "no record line"},
      {"rec\n", "number of signals"},
      {"rec two\n", "number of signals"},
      {"rec/0 2 360\n", "number of segments"},
      {"rec/2 2 360\nseg1 100\n", "lists 1"},
      {"rec/1 2 360\n../seg 100\n", "plain record name"},
      {"rec 1 360\nrec.dat 16 200 12 0 0 99999\n", "bad checksum"},
      {"rec 1 -360\n", "frequency"},
      {"rec 1 360 many\n", "number of samples"},
      {"rec 1 360 10 25:00:00\n", "base time"},
      {"rec 1 360 10 10:00:00 31/13/1998\n", "base date"},
      {"rec 2 360\nrec.dat 16\n", "describes 1"},
      {"rec 1 360\nrec.dat\n", "file name and a format"},
      {"rec 1 360\nrec.dat 311\n", "format 311"},
      {"rec 1 360\nrec.dat 16x0\n", "bad signal format"},
      {"rec 1 360\nrec.dat 16+-4\n", "bad signal format"},
      {"rec 1 360\nrec.dat 16 abc\n", "bad gain"},
      {"rec 1 360\nrec.dat 16 200(1\n", "bad gain"},
      {"rec 1 360\nrec.dat 16 200/\n", "bad gain"},
      {"rec 1 360\nrec.dat 16 200 12 zero\n", "ADC zero"},
      {"rec 1 360\n/etc/passwd 16\n", "plain file name"},
      {"rec 1 360\n../rec.dat 16\n", "plain file name"},
      {"rec 1 360\n- 16\n", "standard input"},
      {"rec 2 360\na.dat 16\na.dat 212\n", "share a file"},
      {"rec 3 360\na.dat 16\nb.dat 16\na.dat 16\n", "next to each other"},
  };
  for (const auto& c : cases) {
    WfdbHeader h;
    std::string error;
    EXPECT_FALSE(ParseWfdbHeader(c.text, h, error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(WfdbSignal, DecodesEachFormat) {
  // -2, 0, 1 and the extremes of each format, little-endian where it has an
  // order (61 is big-endian; 80 and 160 are offset binary).
  struct Case {
    int format;
    std::vector<std::uint8_t> bytes;
    std::vector<int> values;
  } cases[] = {
      {16, {0xFE, 0xFF, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x7F}, {-2, 0, 1, 32767}},
      {61, {0xFF, 0xFE, 0x00, 0x00, 0x00, 0x01, 0x80, 0x01}, {-2, 0, 1, -32767}},
      {80, {126, 128, 129, 255, 0}, {-2, 0, 1, 127, -128}},
      {160, {0xFE, 0x7F, 0x00, 0x80, 0x01, 0x80, 0xFF, 0xFF}, {-2, 0, 1, 32767}},
      {24, {0xFE, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x7F}, {-2, 1, 8388607}},
      {32, {0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x80}, {-2, -2147483647}},
      // Pairs in three bytes: 0x123 and 0xFFE (-2), then 0x7FF and 0x800.
      {212, {0x23, 0xF1, 0xFE, 0xFF, 0x87, 0x00}, {0x123, -2, 2047, -2048}},
  };
  for (const auto& c : cases) {
    std::vector<int> out(c.values.size());
    EXPECT_EQ(DecodeStream(c.format, c.bytes, 0, out), static_cast<long long>(c.values.size())) << c.format;
    EXPECT_EQ(out, c.values) << c.format;
    // From the second sample on, and with too few bytes for the last one.
    std::vector<int> rest(c.values.size() - 1);
    EXPECT_EQ(DecodeStream(c.format, c.bytes, 1, rest), static_cast<long long>(rest.size())) << c.format;
    EXPECT_EQ(rest, std::vector<int>(c.values.begin() + 1, c.values.end())) << c.format;
    std::vector<std::uint8_t> cut(c.bytes.begin(), c.bytes.end() - 1);
    EXPECT_EQ(DecodeStream(c.format, cut, 0, out), static_cast<long long>(c.values.size()) - 1) << c.format;
  }
}

TEST(WfdbSignal, FindsOneSignalAmongOthersInItsFile) {
  // Three signals in one format-16 file after a 4-byte prolog: A one sample
  // a frame, B two, C one and lagging one frame (skew 1). Sample values say
  // where they are: 100 * signal + index.
  WfdbHeader h = Parse(
      "r 3 100 4\n"
      "r.dat 16+4 200 16 0 0 0 0 A\n"
      "r.dat 16x2+4 200 16 0 0 0 0 B\n"
      "r.dat 16:1+4 200 16 0 0 0 0 C\n");
  std::vector<std::uint8_t> bytes = {9, 9, 9, 9};
  for (int f = 0; f < 4; ++f)
    for (int v : {100 + f, 200 + 2 * f, 201 + 2 * f, 300 + f - 1}) {
      bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  EXPECT_EQ(Read(h, 0, bytes, 0, 4), (std::vector<int>{100, 101, 102, 103}));
  EXPECT_EQ(Read(h, 1, bytes, 1, 6), (std::vector<int>{201, 202, 203, 204, 205, 206}));
  EXPECT_EQ(Read(h, 2, bytes, 0, 3), (std::vector<int>{300, 301, 302}));
  EXPECT_EQ(FramesInFile(LayoutOf(h, 0), static_cast<long long>(bytes.size())), 4);
  std::vector<int> past(2);
  std::string error;
  EXPECT_FALSE(ReadWfdbSamples(LayoutOf(h, 0), Bytes(bytes), 3, past, error));
  EXPECT_NE(error.find("ends before"), std::string::npos);

  // Format 212 with two signals: samples of a frame share the three bytes,
  // and a frame may begin in the middle of a pair.
  WfdbHeader p = Parse("p 3 100\np.dat 212\np.dat 212\np.dat 212\n");
  // Stream 1, 2, 3 | 4, 5, 6 | 7, 8, 9 in pairs.
  std::vector<std::uint8_t> packed = {1, 0, 2, 3, 0, 4, 5, 0, 6, 7, 0, 8, 9, 0, 0};
  EXPECT_EQ(Read(p, 1, packed, 0, 3), (std::vector<int>{2, 5, 8}));
  EXPECT_EQ(Read(p, 2, packed, 1, 2), (std::vector<int>{6, 9}));
  EXPECT_EQ(FramesInFile(LayoutOf(p, 0), 14), 3);  // 14 bytes: 9 whole samples
}

TEST(WfdbSignal, OneSignalOfThousandsInAFileCostsItsOwnBytesFrameByFrame) {
  // 2,000 signals in one file: read frame by frame, one signal's stretch
  // asks for its own samples' bytes, not for every frame whole.
  std::string text = "w 2000 250 10\n";
  for (int i = 0; i < 2000; ++i) text += "w.dat 16 200 16 0 0 0 0 s" + std::to_string(i) + "\n";
  const WfdbHeader h = Parse(text);
  std::vector<std::uint8_t> bytes(2 * 2000 * 10);
  for (int f = 0; f < 10; ++f) bytes[static_cast<std::size_t>(2 * (2000 * f + 1234))] = static_cast<std::uint8_t>(f);
  long long asked = 0;
  const ByteSource counting = [&](long long offset, std::span<std::uint8_t> out) {
    asked += static_cast<long long>(out.size());
    return Bytes(bytes)(offset, out);
  };
  WfdbLayout l = LayoutsOf(h)[1234];
  l.strided = true;
  std::vector<int> out(10);
  std::string error;
  ASSERT_TRUE(ReadWfdbSamples(l, counting, 0, out, error)) << error;
  EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_LE(asked, 2 * 11);  // its ten samples and the last frame's end
}
