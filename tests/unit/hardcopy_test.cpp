// The hardcopy's byte stream to the printer port, and how the printer's
// state stops the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios_printer.h"
#include "platform/graphics.h"
#include "platform/runtime_error.h"
#include "platform/text_channel.h"
#include "print/hardcopy.h"
#include "print/printer_out.h"
#include "test_host.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kBand = 647;  // ESC "*" 4, two count bytes, 640 columns, CR LF

struct Printing : TestPc {
  TextChannel out;  // PrinterOut
  Printing() {
    BindPrinter(pc, out, 1);
    GraphOpen(pc);
  }
  // The column bytes of the band that starts at row r, for mode 4 on the
  // whole screen.
  Bytes Columns(int r) const {
    auto start = printer.bytes.begin() + 3 + static_cast<long>(r / 8 * kBand) + 5;
    return Bytes(start, start + 640);
  }
};

TEST(HardCopy, ModesOutsideTheTableSendNothing) {
  for (std::int16_t mode : {8, -5, -32768, 32767, 42}) {
    Printing f;
    HardCopy(f.pc, f.out, mode);
    EXPECT_TRUE(f.printer.bytes.empty()) << mode;
    EXPECT_EQ(f.printer.jobs, 0u) << mode;
  }
}

TEST(HardCopy, EachModeSendsItsCommandBeforeTheCounts) {
  const std::pair<std::int16_t, Bytes> commands[] = {
      {-1, {27, 'K'}}, {-2, {27, 'L'}}, {-3, {27, 'Y'}}, {-4, {27, 'Z'}},
      {0, {27, '*', 0}}, {4, {27, '*', 4}}, {7, {27, '*', 7}}};
  for (const auto& [mode, command] : commands) {
    Printing f;
    HardCopy(f.pc, f.out, mode);
    const Bytes& b = f.printer.bytes;
    const std::size_t band = command.size() + 2 + 640 + 2;
    ASSERT_EQ(b.size(), 3 + 60 * band) << mode;
    for (std::size_t r = 0; r < 60; ++r) {
      Bytes head(b.begin() + 3 + r * band, b.begin() + 3 + r * band + command.size() + 2);
      Bytes want = command;
      want.insert(want.end(), {128, 2});
      ASSERT_EQ(head, want) << "mode " << mode << ", band " << r;
    }
    EXPECT_EQ(f.printer.jobs, 1u);
  }
}

TEST(HardCopy, ABlankScreenGivesTheSpacingThenSixtyEmptyBands) {
  Printing f;
  HardCopy(f.pc, f.out, 4);
  Bytes want{27, 51, 24};
  for (int r = 0; r < 60; ++r) {
    want.insert(want.end(), {27, 42, 4, 128, 2});
    want.insert(want.end(), 640, 0);
    want.insert(want.end(), {13, 10});
  }
  EXPECT_EQ(f.printer.bytes, want);
}

TEST(HardCopy, ColumnBytesHoldEightRowsTopRowInBitSeven) {
  Printing f;
  PutPixel(f.pc, 0, 479, 15);  // the last band's bottom row
  PutPixel(f.pc, 5, 8, 1);     // the second band's top row, a dark colour
  PutPixel(f.pc, 5, 11, 8);
  PutPixel(f.pc, 639, 7, 0);   // colour 0 prints nothing
  HardCopy(f.pc, f.out, 4);
  for (int r = 0; r < 480; r += 8) {
    Bytes want(640, 0);
    if (r == 472) want[0] = 1;
    if (r == 8) want[5] = 128 | 16;
    EXPECT_EQ(f.Columns(r), want) << "band " << r;
  }
}

TEST(HardCopy, ReadsTheViewportAndEndsWithAOneRowBand) {
  Printing f;
  // 10 columns; last row index 16: bands at 0 and 8, then row 16 alone.
  f.pc.graphics.view = {100, 200, 109, 216, true};
  PutPixel(f.pc, 100, 200, 3);  // the viewport's (0, 0)
  PutPixel(f.pc, 103, 216, 2);  // its last row
  PutPixel(f.pc, 103, 217, 2);  // below it: not part of the image
  PutPixel(f.pc, 99, 200, 2);   // left of it
  HardCopy(f.pc, f.out, -1);
  const Bytes& b = f.printer.bytes;
  ASSERT_EQ(b.size(), 3 + 3 * (4 + 10 + 2));
  EXPECT_EQ(Bytes(b.begin() + 3, b.begin() + 7), (Bytes{27, 'K', 10, 0}));
  EXPECT_EQ(Bytes(b.begin() + 7, b.begin() + 17), (Bytes{128, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(b.begin() + 35, b.begin() + 39), (Bytes{27, 'K', 10, 0}));
  EXPECT_EQ(Bytes(b.begin() + 39, b.begin() + 49), (Bytes{0, 0, 0, 128, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(b.end() - 2, b.end()), (Bytes{13, 10}));
}

// The printer's status after a byte, the bytes it was sent, and the stop.
TEST(HardCopy, APrinterThatFailsStopsTheProgramAndTheRestOfThatHandOverIsNotSent) {
  struct Case {
    std::size_t failAfter;
    std::uint8_t status;
    int code;
    std::size_t sent;  // print calls made
  };
  const Case cases[] = {
      {0, printer_status::kOffline, 160, 1},     // the first byte of ESC "3" 24
      {0, printer_status::kPaperOut, 159, 1},
      {0, printer_status::kOutOfPaper, 159, 1},  // paper out is enough, whatever else
      {0, 0x00, 160, 1},
      {3, printer_status::kOffline, 160, 4},     // the first byte of a band's command
      {5, printer_status::kPaperOut, 159, 6},    // a column byte goes alone
      {3 + 645, printer_status::kOffline, 160, 3 + 646},  // CR of the first band: LF not sent
  };
  for (const Case& c : cases) {
    Printing f;
    f.printer.failAfter = c.failAfter;
    f.printer.failStatus = c.status;
    try {
      HardCopy(f.pc, f.out, 4);
      ADD_FAILURE() << "no stop after byte " << c.failAfter + 1;
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, c.code) << c.failAfter;
    }
    EXPECT_EQ(f.printer.calls, c.sent) << c.failAfter;
    ASSERT_FALSE(f.host.consoleLines.empty());
    EXPECT_TRUE(f.host.consoleLines.back().starts_with("Runtime error " + std::to_string(c.code) + " at "))
        << f.host.consoleLines.back();
  }
}

TEST(HardCopy, OnlyTheSelectedBitCounts) {
  Printing f;
  f.printer.failAfter = 0;
  f.printer.failStatus = printer_status::kSelected | printer_status::kIoError;  // only bit 4 counts
  HardCopy(f.pc, f.out, 4);
  EXPECT_EQ(f.printer.calls, 3 + 60 * kBand);
}

TEST(PrinterOut, AStatementLongerThanTheBufferGoesOutInHandOversOf128) {
  TestPc f;
  static std::vector<std::size_t> handOvers;
  handOvers.clear();
  TextChannel out;
  out.device = [](Pc&, TextChannel& c) {
    handOvers.push_back(c.count);
    c.count = 0;
    return 0;
  };
  WriteChannel(f.pc, out, Bytes(300, 7));
  EXPECT_EQ(handOvers, (std::vector<std::size_t>{128, 128, 44}));
}

TEST(PrinterOut, OnlyTheFirstPortHasAPrinterAndAnUnboundChannelStops) {
  TestPc f;
  EXPECT_EQ(PrinterGetStatus(f.pc, 0), printer_status::kReady);
  EXPECT_FALSE(PrinterGetStatus(f.pc, 1) & printer_status::kSelected);
  TextChannel out;
  BindPrinter(f.pc, out, 2);
  EXPECT_THROW(WriteChannel(f.pc, out, Bytes{1}), ProgramExit);
  EXPECT_TRUE(f.host.consoleLines.back().starts_with("Runtime error 160 at ")) << f.host.consoleLines.back();
  EXPECT_TRUE(f.printer.bytes.empty());

  TestPc unbound;
  TextChannel never;
  try {
    HardCopy(unbound.pc, never, 4);
    ADD_FAILURE();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 103);
  }
}
}  // namespace
