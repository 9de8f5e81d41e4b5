// The trace plot, the reference diagram and the two measurement screens,
// checked pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/common/picture.h"
#include "measure/analysis_screens.h"
#include "measure/reference_diagram.h"
#include "measure/trace_plot.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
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

// The colours a raised (or sunken) two-ring frame gives the corners of the
// rectangle and of its outer ring: top-right and bottom-left take the
// colour of the left and top sides, drawn last.
void ExpectFrame(const Pc& pc, const PanelRect& r, bool sunken) {
  const int lit = sunken ? kDarkGrey : kWhite, shade = sunken ? kWhite : kDarkGrey;
  SCOPED_TRACE("frame (" + std::to_string(r.x1) + ", " + std::to_string(r.y1) + ", " +
               std::to_string(r.x2) + ", " + std::to_string(r.y2) + ")");
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(Px(pc, r.x1 - n, r.y1 - n), lit);
    EXPECT_EQ(Px(pc, r.x2 + n, r.y1 - n), lit);
    EXPECT_EQ(Px(pc, r.x1 - n, r.y2 + n), lit);
    EXPECT_EQ(Px(pc, r.x2 + n, r.y2 + n), shade);
    EXPECT_EQ(Px(pc, (r.x1 + r.x2) / 2, r.y1 - n), lit);
    EXPECT_EQ(Px(pc, r.x1 - n, (r.y1 + r.y2) / 2), lit);
    EXPECT_EQ(Px(pc, (r.x1 + r.x2) / 2, r.y2 + n), shade);
    EXPECT_EQ(Px(pc, r.x2 + n, (r.y1 + r.y2) / 2), shade);
  }
  // Just outside the outer ring is background, just inside ring 0 the panel.
  EXPECT_EQ(Px(pc, r.x1 - 2, r.y1 - 2), kBackground);
  EXPECT_EQ(Px(pc, r.x2 + 2, r.y2 + 2), kBackground);
  EXPECT_EQ(Px(pc, r.x1 + 1, r.y1 + 1), kGrey);
  EXPECT_EQ(Px(pc, r.x2 - 1, r.y2 - 1), kGrey);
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

struct Placed {
  int x, y;
  std::string_view text;
};

TEST(IntervalScreen, PanelsTraceTextsAndColours) {
  ScreenFixture f(false);
  const Pc& pc = f.t.pc;
  EXPECT_EQ(f.ws.measurement.AmplitudeScale, 42);
  EXPECT_EQ(pc.graphics.colour, kWhite);

  const PanelRect panels[] = {
      {10, 10, 410, 155}, {420, 10, 630, 155}, {10, 165, 630, 390}, {10, 400, 630, 470}};
  for (const PanelRect& p : panels) ExpectFrame(pc, p, false);
  // The worked example of the diagram panel's frame.
  EXPECT_EQ(Px(pc, 410, 10), kWhite);
  EXPECT_EQ(Px(pc, 10, 155), kWhite);
  EXPECT_EQ(Px(pc, 410, 155), kDarkGrey);
  EXPECT_EQ(Px(pc, 415, 100), kBackground);  // between two panels
  EXPECT_EQ(Px(pc, 300, 160), kBackground);

  // The trace at 150 + sample in the trace panel; column 23 stays grey.
  for (int x = 24; x <= 614; ++x) ASSERT_EQ(Px(pc, x, 250), kRed) << x;
  EXPECT_EQ(Px(pc, 23, 250), kGrey);
  EXPECT_EQ(Px(pc, 615, 250), kGrey);

  for (int x = 420; x <= 630; ++x) {
    EXPECT_EQ(Px(pc, x, 30), kRed) << x;
    EXPECT_EQ(Px(pc, x, 60), kRed) << x;
  }
  for (int y = 31; y <= 154; ++y) EXPECT_EQ(Px(pc, 530, y), kRed) << y;
  EXPECT_EQ(Px(pc, 530, 156), kDarkGrey);  // the frame's ring 1 is not overdrawn

  for (int x = 11; x <= 629; ++x) EXPECT_EQ(Px(pc, x, 425), kRed) << x;
  for (int y = 426; y <= 469; ++y) {
    EXPECT_EQ(Px(pc, 200, y), kRed) << y;
    EXPECT_EQ(Px(pc, 490, y), kRed) << y;
  }

  const Placed texts[] = {
      {422, 16, "Оценка ЭКГ по Длительности"_cp},
      {440, 42, "Интервал:"_cp},
      {556, 42, "Секунд:  "_cp},
      {434, 73, "1. P - Q :"_cp},
      {434, 93, "2. Q R S :"_cp},
      {434, 113, "3. Q - T :"_cp},
      {434, 133, "4. R - R :"_cp},
      {185, 409, "К л а в и ш и  у п р а в л е н и я :"_cp},
      {0, 435, "   Перемещение курсора:         Измерение интервалов:           Выход в меню:"_cp},
      {0, 454, "      Пробел (space)       Начало - N Конец - K Пропуск - P       Кл. - ESC     "_cp},
      {212, 40, "1. - Интервал P - Q"_cp},
  };
  for (const Placed& p : texts) EXPECT_TRUE(TextShown(pc, p.x, p.y, p.text, kRed));
  // The key help reaches the screen's left edge, outside the key panel.
  EXPECT_EQ(Px(pc, 3, 446), kBackground);
}

TEST(AmplitudeScreen, TallerUpperPanelsAndItsOwnTexts) {
  ScreenFixture f(true);
  const Pc& pc = f.t.pc;
  EXPECT_EQ(pc.graphics.colour, kWhite);
  const PanelRect panels[] = {
      {10, 10, 410, 165}, {420, 10, 630, 165}, {10, 175, 630, 390}, {10, 400, 630, 470}};
  for (const PanelRect& p : panels) ExpectFrame(pc, p, false);
  EXPECT_EQ(Px(pc, 300, 170), kBackground);

  for (int x = 24; x <= 614; ++x) ASSERT_EQ(Px(pc, x, 250), kRed) << x;
  for (int y = 31; y <= 164; ++y) EXPECT_EQ(Px(pc, 530, y), kRed) << y;

  const Placed texts[] = {
      {425, 16, " Оценка ЭКГ по Амплитуде"_cp},
      {440, 42, "Зубец:"_cp},
      {544, 42, "Амплитуда:  "_cp},
      {434, 73, " 1. P :"_cp},
      {434, 93, " 2. Q :"_cp},
      {434, 113, " 3. R :"_cp},
      {434, 133, " 4. S :"_cp},
      {434, 153, " 5. T :"_cp},
      {185, 409, "К л а в и ш и  у п р а в л е н и я :"_cp},
      {0, 435, "   Перемещение курсора:         Измерение амплитуды:            Выход в меню:"_cp},
      {0, 454, "      Пробел (space)      Изолиния-N   Макс.-K   Отсутст.-P          ESC        "_cp},
      {102, 12, "R"},
  };
  for (const Placed& p : texts) EXPECT_TRUE(TextShown(pc, p.x, p.y, p.text, kRed));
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
