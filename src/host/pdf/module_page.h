// What the PDF module's pages share: millimetres on the page, points for
// text, the grid's colours, and drawing with cairo in those terms.
#pragma once
#include <cairo.h>

#include <string>
#include <vector>

constexpr double kPointsPerMm = 72.0 / 25.4;

struct Rgb {
  double r, g, b;
};
constexpr Rgb kBlack{0, 0, 0}, kGrey{0.35, 0.35, 0.35};
constexpr Rgb kMinorLine{0.97, 0.72, 0.72}, kMajorLine{0.9, 0.35, 0.35};

// Drawing on the page in millimetres, text in points.
struct Page {
  cairo_t* cr;
  cairo_font_face_t* regular;
  cairo_font_face_t* bold;

  void Colour(Rgb c) const { cairo_set_source_rgb(cr, c.r, c.g, c.b); }
  // Text with its baseline at y; align 0 left, 1 right.
  double Text(double x, double y, const std::string& text, double points, bool strong = false, Rgb c = kBlack,
              double align = 0) const {
    cairo_set_font_face(cr, strong ? bold : regular);
    cairo_set_font_size(cr, points / kPointsPerMm);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    Colour(c);
    cairo_move_to(cr, x - align * e.x_advance, y);
    cairo_show_text(cr, text.c_str());
    return e.x_advance;
  }
  double Width(const std::string& text, double points, bool strong = false) const {
    cairo_set_font_face(cr, strong ? bold : regular);
    cairo_set_font_size(cr, points / kPointsPerMm);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
  }
  // The text in lines no wider than width: broken at blanks, and a word
  // wider than a line where it must be (after a path's backslash when it
  // has one).
  std::vector<std::string> Lines(const std::string& text, double width, double points, bool strong = false) const;
  void Line(double x1, double y1, double x2, double y2, double width, Rgb c) const {
    Colour(c);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
  }
};

// The 1 mm grid with every fifth line bolder over the box from (left, top)
// to (right, bottom), in mm.
void DrawMillimetreGrid(const Page& p, double left, double top, double right, double bottom);
