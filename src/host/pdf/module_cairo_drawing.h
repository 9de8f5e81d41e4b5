// The report's Drawing on a cairo context whose unit is the millimetre, on
// a PDF surface: text in the PDF module's fonts, measured as cairo shows it.
#pragma once
#include <cairo.h>

#include "host/pdf/drawing.h"

class CairoDrawing : public Drawing {
 public:
  // cr draws on a PDF surface and counts in millimetres.
  CairoDrawing(cairo_t* cr, cairo_font_face_t* regular, cairo_font_face_t* bold)
      : cr_(cr), regular_(regular), bold_(bold) {}
  // Ends the last page.
  void Finish();

  void BeginPage(double widthMm, double heightMm) override;
  void Colour(Rgb c) override { cairo_set_source_rgb(cr_, c.r, c.g, c.b); }
  void LineWidth(double mm) override { cairo_set_line_width(cr_, mm); }
  void Dash(double mm) override;
  void RoundJoins(bool round) override {
    cairo_set_line_join(cr_, round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  }
  void MoveTo(double x, double y) override { cairo_move_to(cr_, x, y); }
  void LineTo(double x, double y) override { cairo_line_to(cr_, x, y); }
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override {
    cairo_curve_to(cr_, x1, y1, x2, y2, x3, y3);
  }
  void ClosePath() override { cairo_close_path(cr_); }
  void Stroke() override { cairo_stroke(cr_); }
  void Fill() override { cairo_fill(cr_); }
  void Clip() override { cairo_clip(cr_); }
  void Save() override { cairo_save(cr_); }
  void Restore() override { cairo_restore(cr_); }
  void Text(double x, double y, std::string_view utf8, double points, bool bold) override;
  double TextWidth(std::string_view utf8, double points, bool bold) override;

 private:
  void Font(double points, bool bold);
  cairo_t* cr_;
  cairo_font_face_t* regular_;
  cairo_font_face_t* bold_;
  bool begun_ = false;
};
