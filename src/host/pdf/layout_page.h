// What the PDF report's pages share: millimetres on the page, points for
// text, the grid's colours, and drawing in those terms on a Drawing.
#pragma once
#include <string>
#include <vector>

#include "host/pdf/drawing.h"

constexpr double kPointsPerMm = 72.0 / 25.4;

constexpr Rgb kBlack{0, 0, 0}, kGrey{0.35, 0.35, 0.35};
constexpr Rgb kMinorLine{0.97, 0.72, 0.72}, kMajorLine{0.9, 0.35, 0.35};

// Drawing on the page in millimetres, text in points.
struct Page {
  Drawing& d;

  void Colour(Rgb c) const { d.Colour(c); }
  // Text with its baseline at y; align 0 left, 1 right.
  void Text(double x, double y, const std::string& text, double points, bool strong = false, Rgb c = kBlack,
            double align = 0) const {
    if (align != 0) x -= align * Width(text, points, strong);
    d.Colour(c);
    d.Text(x, y, text, points, strong);
  }
  double Width(const std::string& text, double points, bool strong = false) const {
    return d.TextWidth(text, points, strong);
  }
  // The text in lines no wider than width: broken at blanks, and a word
  // wider than a line where it must be (after a path's backslash when it
  // has one).
  std::vector<std::string> Lines(const std::string& text, double width, double points, bool strong = false) const;
  void Line(double x1, double y1, double x2, double y2, double width, Rgb c) const {
    d.Colour(c);
    d.LineWidth(width);
    d.MoveTo(x1, y1);
    d.LineTo(x2, y2);
    d.Stroke();
  }
  // A calibration pulse standing on the baseline at x: a line from lead mm
  // before it, up height mm, wide mm along, down again, and tail mm on.
  void Pulse(double x, double baseline, double height, double wide, double lead, double tail) const {
    d.Colour(kBlack);
    d.LineWidth(0.3);
    d.RoundJoins(false);
    d.MoveTo(x - lead, baseline);
    d.LineTo(x, baseline);
    d.LineTo(x, baseline - height);
    d.LineTo(x + wide, baseline - height);
    d.LineTo(x + wide, baseline);
    d.LineTo(x + wide + tail, baseline);
    d.Stroke();
  }
  // The rectangle's outline.
  void Box(double x, double y, double width, double height) const {
    Outline(x, y, width, height);
    d.Stroke();
  }
  // The rectangle as the path.
  void Outline(double x, double y, double width, double height) const {
    d.MoveTo(x, y);
    d.LineTo(x + width, y);
    d.LineTo(x + width, y + height);
    d.LineTo(x, y + height);
    d.ClosePath();
  }
};

// The 1 mm grid with every fifth line bolder over the box from (left, top)
// to (right, bottom), in mm.
void DrawMillimetreGrid(const Page& p, double left, double top, double right, double bottom);
