// What the PDF report's layout draws with: pages of a size in millimetres,
// paths in millimetres from the page's top left corner, stroked or filled
// in one colour, and text in DejaVu Sans at a size in points. The desktop
// draws it with cairo (module_cairo_drawing.h); the page records it and has
// the browser replay it (recorded_drawing.h). The layout measures its text
// through TextWidth, so that both wrap it alike.
#pragma once
#include <string_view>

struct Rgb {
  double r, g, b;
};

class Drawing {
 public:
  virtual ~Drawing() = default;
  // Ends the page before, if any, and starts one of this size.
  virtual void BeginPage(double widthMm, double heightMm) = 0;

  // Both the strokes' and the fills' colour, and the text's.
  virtual void Colour(Rgb c) = 0;
  virtual void LineWidth(double mm) = 0;
  // Dashes and gaps of this length; 0: a solid line.
  virtual void Dash(double mm) = 0;
  // Round joins where a path turns, or mitred ones (the first).
  virtual void RoundJoins(bool round) = 0;

  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  virtual void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
  virtual void ClosePath() = 0;
  // Each draws the path and clears it.
  virtual void Stroke() = 0;
  virtual void Fill() = 0;
  // What is drawn from now on is cut to the path, which is cleared, until
  // the Restore of the last Save.
  virtual void Clip() = 0;
  virtual void Save() = 0;
  virtual void Restore() = 0;

  // UTF-8 text with its baseline's left end at (x, y).
  virtual void Text(double x, double y, std::string_view utf8, double points, bool bold) = 0;
  // How far the text advances, in mm.
  virtual double TextWidth(std::string_view utf8, double points, bool bold) = 0;
};
