#include "measure/reference_diagram.h"

#include <array>

#include "platform/cp866.h"
#include "platform/graphics.h"
#include "platform/pc.h"

namespace {
struct Point {
  int x, y;
};

// Baseline, P wave, Q dip, R peak, S dip, baseline, T wave, baseline.
constexpr std::array<Point, 13> kCycle = {{{20, 100}, {50, 100}, {62, 80}, {74, 100},
                                           {90, 100}, {97, 120}, {104, 25}, {111, 140},
                                           {118, 100}, {143, 100}, {164, 70}, {185, 100},
                                           {200, 100}}};

struct Segment {
  int x1, y1, x2, y2;
};

// Where P starts, Q, where S ends, where T ends.
constexpr std::array<Segment, 4> kMarkers = {
    {{50, 100, 50, 140}, {90, 100, 90, 150}, {118, 100, 118, 150}, {185, 100, 185, 150}}};
// P-Q, S-T, QRS, Q-T; R-R has no bracket.
constexpr std::array<Segment, 4> kBrackets = {
    {{50, 110, 90, 110}, {118, 110, 185, 110}, {90, 138, 118, 138}, {90, 146, 185, 146}}};

constexpr int kThick = 3;
constexpr int kNormal = 1;
}  // namespace

void DrawReferenceDiagram(Pc& pc) {
  SetLineStyle(pc, static_cast<int>(LineStyle::Solid), 0, kThick);
  for (std::size_t i = 1; i < kCycle.size(); ++i)
    Line(pc, kCycle[i - 1].x, kCycle[i - 1].y, kCycle[i].x, kCycle[i].y);

  OutTextXY(pc, 93, 125, "Q");
  OutTextXY(pc, 60, 65, "P");
  OutTextXY(pc, 102, 12, "R");
  OutTextXY(pc, 109, 143, "S");
  OutTextXY(pc, 162, 58, "T");

  OutTextXY(pc, 212, 40, "1. - Интервал P - Q"_cp);
  OutTextXY(pc, 212, 60, "2. - Интервал Q - R - S"_cp);
  OutTextXY(pc, 212, 80, "3. - Интервал S - T"_cp);
  OutTextXY(pc, 212, 100, "4. - Интервал Q - T"_cp);
  OutTextXY(pc, 212, 120, "5. - Интервал R - R"_cp);

  SetLineStyle(pc, static_cast<int>(LineStyle::Solid), 0, kNormal);
  for (const Segment& m : kMarkers) Line(pc, m.x1, m.y1, m.x2, m.y2);

  SetLineStyle(pc, static_cast<int>(LineStyle::Dotted), 0, kNormal);
  for (const Segment& b : kBrackets) Line(pc, b.x1, b.y1, b.x2, b.y2);

  OutTextXY(pc, 67, 115, "1");
  OutTextXY(pc, 148, 115, "3");
  OutTextXY(pc, 148, 135, "4");
  OutTextXY(pc, 79, 135, "2");

  SetLineStyle(pc, static_cast<int>(LineStyle::Solid), 0, kNormal);
}
