// The trace plot, the reference diagram and the two measurement screens,
// checked pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/picture/picture.h"
#include "measure/analysis_screens.h"
#include "measure/reference_diagram.h"
#include "measure/trace_plot.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "golden_picture.h"
#include "graphics_checks.h"
#include "test_host.h"
#include "shell/workstation.h"

namespace {

constexpr int kBackground = 0, kDarkBlue = 1, kRed = 4, kGrey = 7, kDarkGrey = 8, kWhite = 15;

int Px(const Pc& pc, int x, int y) { return GetPixel(pc, x, y); }

SampleTrace ConstantTrace(std::int16_t value) {
  SampleTrace t;
  t.s.fill(value);
  return t;
}

// Every pixel of the screen that is not 0, as (x, y) pairs.
std::vector<std::pair<int, int>> LitPixels(const Pc& pc) {
  std::vector<std::pair<int, int>> lit;
  for (int y = 0; y < kGraphHeight; ++y)
    for (int x = 0; x < kGraphWidth; ++x)
      if (Px(pc, x, y) != 0) lit.emplace_back(x, y);
  return lit;
}

struct PlotCase {
  std::int16_t base, offset, sample;
  int row;
};

TEST(PlotTrace, ConstantTraceIsOneLineFromColumn24To614) {
  // The cases of every caller; sample 297 differs and must never show, and a
  // zero sample is taken as 140.
  const PlotCase cases[] = {
      {150, 0, 128, 278}, {0, 20, 128, 108}, {150, 60, 0, 230}, {150, 0, 0, 290}};
  for (const PlotCase& c : cases) {
    SCOPED_TRACE("base " + std::to_string(c.base) + " offset " + std::to_string(c.offset) +
                 " sample " + std::to_string(c.sample));
    TestPc t;
    GraphOpen(t.pc);
    SetColour(t.pc, kRed);
    SampleTrace trace = ConstantTrace(c.sample);
    trace.s[297] = 50;
    PlotTrace(t.pc, trace, 0, c.base, c.offset);
    auto lit = LitPixels(t.pc);
    ASSERT_EQ(lit.size(), 614u - 24u + 1u);
    for (std::size_t i = 0; i < lit.size(); ++i) {
      EXPECT_EQ(lit[i].first, 24 + static_cast<int>(i));
      EXPECT_EQ(lit[i].second, c.row);
      EXPECT_EQ(Px(t.pc, lit[i].first, lit[i].second), kRed);
    }
  }
}

TEST(PlotTrace, SampleJLiesAtColumn22Plus2JAndZeroEndsAndStartsSegments) {
  TestPc t;
  GraphOpen(t.pc);
  SetColour(t.pc, kRed);
  SampleTrace trace = ConstantTrace(100);
  trace.s[10] = 0;   // column 42, taken as 140
  trace.s[200] = 40; // column 422
  PlotTrace(t.pc, trace, 0, 150, 0);
  // The zero sample's point, reached from sample 9 and left towards 11.
  EXPECT_EQ(Px(t.pc, 42, 290), kRed);
  EXPECT_EQ(Px(t.pc, 40, 250), kRed);
  EXPECT_EQ(Px(t.pc, 44, 250), kRed);
  EXPECT_EQ(Px(t.pc, 41, 270), kRed);  // on the way down
  EXPECT_EQ(Px(t.pc, 43, 270), kRed);  // on the way back up
  EXPECT_EQ(Px(t.pc, 42, 250), 0);
  EXPECT_EQ(Px(t.pc, 422, 190), kRed);
  EXPECT_EQ(Px(t.pc, 422, 250), 0);
  for (int y = 0; y < kGraphHeight; ++y)
    for (int x = 0; x <= 23; ++x) ASSERT_EQ(Px(t.pc, x, y), 0) << x << ", " << y;
}

TEST(PlotTrace, WaitsTheDelayBeforeEachOf296StepsAndNotAtAllWithZero) {
  TestPc t;
  GraphOpen(t.pc);
  SampleTrace trace = ConstantTrace(100);
  PlotTrace(t.pc, trace, 0, 150, 0);
  EXPECT_EQ(t.host.elapsedMs, 0u);
  PlotTrace(t.pc, trace, 10, 150, 60);
  EXPECT_EQ(t.host.elapsedMs, 2960u);
  PlotTrace(t.pc, trace, 3, 150, 60);
  EXPECT_EQ(t.host.elapsedMs, 2960u + 888u);
}

TEST(ReferenceDiagram, LinesBracketsAndLettersInTheCurrentColour) {
  TestPc t;
  GraphOpen(t.pc);
  SetColour(t.pc, kRed);
  DrawReferenceDiagram(t.pc);
  const Pc& pc = t.pc;
  const int corners[][2] = {{20, 100}, {50, 100}, {62, 80},  {74, 100},  {90, 100},
                            {97, 120}, {104, 25}, {111, 140}, {118, 100}, {143, 100},
                            {164, 70}, {185, 100}, {200, 100}};
  for (const auto& c : corners) EXPECT_EQ(Px(pc, c[0], c[1]), kRed) << c[0] << ", " << c[1];
  EXPECT_EQ(Px(pc, 19, 100), 0);
  EXPECT_EQ(Px(pc, 201, 100), 0);
  EXPECT_EQ(Px(pc, 104, 24), 0);  // the R peak ends at 25

  // Solid markers: every pixel from top to bottom.
  const int markers[][3] = {{50, 100, 140}, {90, 100, 150}, {118, 100, 150}, {185, 100, 150}};
  for (const auto& m : markers)
    for (int y = m[1]; y <= m[2]; ++y) EXPECT_EQ(Px(pc, m[0], y), kRed) << m[0] << ", " << y;

  // Dotted brackets: two on, two off, between the markers they join.
  const int brackets[][3] = {{50, 90, 110}, {118, 185, 110}, {90, 118, 138}, {90, 185, 146}};
  for (const auto& b : brackets) {
    SCOPED_TRACE("bracket at row " + std::to_string(b[2]));
    int on = 0, checked = 0, run = 0, lastColour = -1, longest = 0;
    for (int x = b[0] + 2; x <= b[1] - 2; ++x) {
      // The S marker and the letter S cross the Q-T bracket.
      if (b[2] == 146 && x >= 109 && x <= 118) continue;
      int c = Px(pc, x, b[2]);
      on += c == kRed;
      ++checked;
      run = c == lastColour ? run + 1 : 1;
      lastColour = c;
      longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 2);
    EXPECT_GE(on, checked / 2 - 2);
  }

  EXPECT_TRUE(TextShown(pc, 93, 125, "Q", kRed));
  EXPECT_TRUE(TextShown(pc, 60, 65, "P", kRed));
  EXPECT_TRUE(TextShown(pc, 102, 12, "R", kRed));
  EXPECT_TRUE(TextShown(pc, 109, 143, "S", kRed));
  EXPECT_TRUE(TextShown(pc, 162, 58, "T", kRed));
  EXPECT_TRUE(TextShown(pc, 212, 40, "1. - Интервал P - Q"_cp, kRed));
  EXPECT_TRUE(TextShown(pc, 212, 60, "2. - Интервал Q - R - S"_cp, kRed));
  EXPECT_TRUE(TextShown(pc, 212, 80, "3. - Интервал S - T"_cp, kRed));
  EXPECT_TRUE(TextShown(pc, 212, 100, "4. - Интервал Q - T"_cp, kRed));
  EXPECT_TRUE(TextShown(pc, 212, 120, "5. - Интервал R - R"_cp, kRed));
  EXPECT_TRUE(TextShown(pc, 67, 115, "1", kRed));
  EXPECT_TRUE(TextShown(pc, 148, 115, "3", kRed));
  EXPECT_TRUE(TextShown(pc, 148, 135, "4", kRed));
  EXPECT_TRUE(TextShown(pc, 79, 135, "2", kRed));

  // What follows the diagram is drawn solid and one pixel wide.
  EXPECT_EQ(pc.graphics.lineStyle, static_cast<int>(LineStyle::Solid));
  EXPECT_EQ(pc.graphics.linePattern, 0xFFFF);
  EXPECT_EQ(pc.graphics.lineThickness, 1);
}

struct ScreenFixture {
  TestPc t;
  Workstation ws{t.pc};
  explicit ScreenFixture(bool amplitude) {
    ws.measurement.trace = ConstantTrace(100);
    ws.measurement.trace.s[297] = 42;
    OpenAnalysisGraphics(ws.pc, ws.measurement);
    if (amplitude)
      DrawAmplitudeScreen(ws.pc, ws.measurement);
    else
      DrawIntervalScreen(ws.pc, ws.measurement);
  }
};

// The whole screen as drawn, against its golden picture (tests/golden): the
// panels and their frames, the trace at 150 + sample, the reference diagram,
// the value table and the key help, each where it stands and in its colour.
TEST(IntervalScreen, MatchesItsGoldenPicture) {
  ScreenFixture f(false);
  EXPECT_EQ(f.ws.measurement.AmplitudeScale, 42);
  EXPECT_EQ(f.t.pc.graphics.colour, kWhite);
  golden::ExpectScreen(f.t.pc.display, "interval_screen");
}

TEST(AmplitudeScreen, MatchesItsGoldenPicture) {
  ScreenFixture f(true);
  EXPECT_EQ(f.t.pc.graphics.colour, kWhite);
  golden::ExpectScreen(f.t.pc.display, "amplitude_screen");
}

TEST(AnalysisGraphics, BackgroundAndPaletteEntry1BothShowDarkBlue) {
  ScreenFixture f(false);
  const Display& d = f.t.pc.display;
  EXPECT_EQ(d.mode, Display::Mode::Graphics);
  EXPECT_EQ(d.background, kDarkBlue);
  EXPECT_EQ(d.palette[1].r, 0);
  EXPECT_EQ(d.palette[1].g, 0);
  EXPECT_EQ(d.palette[1].b, 50);
  Picture picture;
  RenderPicture(d, true, true, picture);
  EXPECT_EQ(picture.index[5 * kGraphWidth + 5], 0);
  EXPECT_EQ(picture.palette[0].r, picture.palette[1].r);
  EXPECT_EQ(picture.palette[0].g, picture.palette[1].g);
  EXPECT_EQ(picture.palette[0].b, picture.palette[1].b);
  EXPECT_EQ(picture.palette[0].r, 0);
  EXPECT_GT(picture.palette[0].b, 150);
  EXPECT_LT(picture.palette[0].b, 255);
}

}  // namespace
