// What a printout leaves: the ESC/P bands read back as a picture, checked
// against the screen and against netpbm's pbmtoepson, and the spool file
// with a picture of each job beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_dir.h"
#include "host/printing/escp_paper.h"
#include "host/printing/file_printer.h"
#include "platform/cp866.h"
#include "platform/graphics.h"
#include "platform/text_channel.h"
#include "print/hardcopy.h"
#include "print/printer_out.h"
#include "test_host.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// A screen of every colour: bars, dotted and solid lines, text, lone pixels
// at the corners, and colour 0 drawn over colour in places.
void DrawTestPicture(Pc& pc) {
  for (int c = 0; c < 16; ++c) {
    SetFillStyle(pc, kSolidFill, c);
    Bar(pc, 20 + 38 * c, 30, 50 + 38 * c, 90 + c);
  }
  SetColour(pc, 12);
  SetLineStyle(pc, 1, 0, 1);
  Line(pc, 0, 479, 639, 100);
  SetLineStyle(pc, 0, 0, 1);
  SetColour(pc, 1);
  Line(pc, 3, 120, 600, 470);
  SetColour(pc, 0);
  Line(pc, 20, 60, 639, 60);
  SetColour(pc, 14);
  OutTextXY(pc, 100, 200, "Вывод на принтер - F10"_cp);
  SetTextStyle(pc, 0, 0, 2);
  OutTextXY(pc, 77, 301, "ЭКГ 1998"_cp);
  for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {321, 233}}) PutPixel(pc, x, y, 7);
}

struct Printed : TestPc {
  TextChannel out;  // PrinterOut
  Printed() {
    BindPrinter(pc, out, 1);
    GraphOpen(pc);
    DrawTestPicture(pc);
  }
  // 1 where the screen's viewport has a pixel that is not of colour 0.
  std::vector<std::uint8_t> Dots(const ViewPort& v) const {
    std::vector<std::uint8_t> dots;
    for (int y = v.y1; y <= v.y2; ++y)
      for (int x = v.x1; x <= v.x2; ++x) dots.push_back(GetPixel(pc, x, y) != 0);
    return dots;
  }
};

Picture Read(const Bytes& bytes) {
  EscpPaper paper;
  for (std::uint8_t b : bytes) paper.Feed(b);
  return paper.Page();
}

TEST(Printout, ThePictureOfTheBandsIsTheScreenDotForDot) {
  Printed f;
  HardCopy(f.pc, f.out, 4);
  Picture page = Read(f.printer.bytes);
  ASSERT_EQ(page.width, 640);
  ASSERT_EQ(page.height, 480);
  EXPECT_EQ(page.index, f.Dots(ViewPort{}));
  EXPECT_EQ(page.dpiX, 80);
  EXPECT_EQ(page.dpiY, 72);
  EXPECT_EQ(page.palette[0].r, 255);
  EXPECT_EQ(page.palette[1].r, 0);
}

// netpbm's pbmtoepson, writing a PBM of the same picture.
Bytes PbmToEpson(const std::vector<std::uint8_t>& dots, int width, int height) {
  FixtureDir dir;
  {
    std::ofstream pbm(dir.Path("in.pbm"), std::ios::binary);
    pbm << "P1\n" << width << " " << height << "\n";
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pbm << (dots[static_cast<std::size_t>(y * width + x)] ? "1 " : "0 ");
      pbm << "\n";
    }
  }
  const std::string cmd = "pbmtoepson -dpi=80 '" + dir.Path("in.pbm").string() + "' > '" +
                          dir.Path("out.prn").string() + "' 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "pbmtoepson (Debian package netpbm) is needed";
  std::ifstream in(dir.Path("out.prn"), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The bands of a stream as "ESC * m, counts, columns" each, blank bands and
// trailing blank columns left out, for comparing with a tool that trims them.
std::vector<Bytes> TrimmedBands(const Bytes& b) {
  std::vector<Bytes> bands;
  for (std::size_t i = 0; i + 5 <= b.size(); ++i) {
    if (b[i] != 27 || b[i + 1] != '*') continue;
    const std::size_t n = b[i + 3] | b[i + 4] << 8;
    std::size_t used = n;
    while (used > 0 && b[i + 5 + used - 1] == 0) --used;
    if (used > 0) {
      Bytes band{27, '*', b[i + 2], static_cast<std::uint8_t>(used & 255), static_cast<std::uint8_t>(used >> 8)};
      band.insert(band.end(), b.begin() + static_cast<long>(i + 5), b.begin() + static_cast<long>(i + 5 + used));
      bands.push_back(band);
    }
    i += 4 + n;
  }
  return bands;
}

TEST(Printout, AgreesWithNetpbmsPbmToEpson) {
  // The whole screen, and a viewport whose last band has 5 rows.
  for (ViewPort view : {ViewPort{}, ViewPort{90, 195, 290, 215, true}}) {
    Printed f;
    f.pc.graphics.view = view;
    HardCopy(f.pc, f.out, 4);
    const int width = view.x2 - view.x1 + 1, height = view.y2 - view.y1 + 1;
    const std::vector<std::uint8_t> dots = f.Dots(view);
    const Bytes theirs = PbmToEpson(dots, width, height);
    ASSERT_FALSE(theirs.empty());
    // The same bit-image bands, column for column.
    EXPECT_EQ(TrimmedBands(f.printer.bytes), TrimmedBands(theirs)) << width << " x " << height;
    EXPECT_FALSE(TrimmedBands(theirs).empty());
    // And the paper reads their stream (ESC "A" spacing, bare line feeds, a
    // form feed, a reset) as the same dots; their line feeds run the paper
    // on to whole bands and their trimmed bands may end short.
    Picture page = Read(theirs);
    ASSERT_GE(page.height, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int got = x < page.width ? page.index[static_cast<std::size_t>(y * page.width + x)] : 0;
        ASSERT_EQ(got, dots[static_cast<std::size_t>(y * width + x)]) << "(" << x << ", " << y << ")";
      }
  }
}

TEST(Printout, ThePaperSkipsWhatItCannotShowAndKeepsItsSpacingFromPageToPage) {
  EscpPaper paper;
  // Text, an unknown ESC command, a 24-pin image of 2 columns (6 bytes),
  // then ESC "3" 24 and one 8-pin column.
  const Bytes stream{'H', 'i', 27, 'E', 27, '*', 39, 2, 0, 255, 255, 255, 255, 255, 255,
                     13, 27, '3', 24, 27, 'K', 1, 0, 0x81, 10};
  for (std::uint8_t b : stream) paper.Feed(b);
  Picture page = paper.Page();
  ASSERT_EQ(page.width, 2);
  ASSERT_EQ(page.height, 8);
  EXPECT_EQ(page.index[0], 1);
  EXPECT_EQ(page.index[7 * 2], 1);
  EXPECT_EQ(page.index[1], 0);
  EXPECT_EQ(page.dpiX, 60);  // the density of the first 8-pin band, ESC "K"

  paper.NewPage();
  EXPECT_FALSE(paper.Printed());
  for (std::uint8_t b : Bytes{27, 'K', 1, 0, 1, 10, 27, 'K', 1, 0, 128, 10}) paper.Feed(b);
  page = paper.Page();
  ASSERT_EQ(page.height, 16);  // 24/216 inch a line still
  EXPECT_EQ(page.index[7], 1);
  EXPECT_EQ(page.index[8], 1);
}

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Printout, TheSpoolKeepsEveryJobAndAPictureOfEachNeverOverAnother) {
  FixtureDir dir;
  dir.File("printer-0007.png", "an earlier run's");
  dir.File("printer-x.png", "not one of ours");
  {
    FilePrinter sink(dir.Path("printer.prn").string(), dir.Path("printer").string());
    for (int job = 0; job < 2; ++job) {
      for (std::uint8_t b : Bytes{27, 'K', 2, 0, 255, static_cast<std::uint8_t>(job), 13, 10})
        EXPECT_EQ(sink.PrintChar(b), printer_status::kReady);
      sink.EndJob();
      EXPECT_EQ(sink.LastPicture(), dir.Path(job == 0 ? "printer-0008.png" : "printer-0009.png").string());
    }
    sink.EndJob();  // nothing printed since: no picture
    // A job the program never finished is kept when the sink goes.
    for (std::uint8_t b : Bytes{27, 'K', 1, 0, 1}) sink.PrintChar(b);
  }
  EXPECT_EQ(ReadAll(dir.Path("printer.prn")), std::string("\x1bK\x02\x00\xff\x00\r\n\x1bK\x02\x00\xff\x01\r\n\x1bK\x01\x00\x01", 21));
  EXPECT_EQ(ReadAll(dir.Path("printer-0007.png")), "an earlier run's");
  for (const char* name : {"printer-0008.png", "printer-0009.png", "printer-0010.png"})
    EXPECT_TRUE(std::filesystem::exists(dir.Path(name))) << name;
  EXPECT_FALSE(std::filesystem::exists(dir.Path("printer-0011.png")));
}

TEST(Printout, AFullDeviceIsPaperOutAndAPrinterThatCannotBeOpenedIsOffLine) {
  FilePrinter full("/dev/full");
  std::uint8_t status = printer_status::kReady;
  std::size_t sent = 0;
  while (status == printer_status::kReady && sent < 100000) status = full.PrintChar(0), ++sent;
  EXPECT_EQ(status, printer_status::kPaperOut);
  EXPECT_EQ(full.PrintChar(0), printer_status::kPaperOut);
  EXPECT_EQ(full.Status(), printer_status::kPaperOut);

  FixtureDir dir;
  FilePrinter missing(dir.Path("gone/printer.prn").string());
  EXPECT_EQ(missing.PrintChar(27), printer_status::kOffline);
}

TEST(Printout, BytesHeldAtTheEndOfAPrintoutThatCannotGoOutStopTheProgram) {
  // A small printout fits in what the sink holds, so every byte is taken;
  // the device is found full only when the job ends.
  TestHost host;
  FilePrinter full("/dev/full");
  Pc pc({host, nullptr, &full});
  TextChannel out;
  BindPrinter(pc, out, 1);
  GraphOpen(pc);
  pc.graphics.view = {0, 0, 9, 9, true};
  try {
    HardCopy(pc, out, 4);
    ADD_FAILURE() << "the lost printout was taken for a whole one";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 159);
  }
  EXPECT_TRUE(host.consoleLines.back().starts_with("Runtime error 159 at ")) << host.consoleLines.back();
}
}  // namespace
