/*
 * Turns the report's drawing calls into cairo's; BeginPage sends out the page before it and Finish
 * the last one, with begun_ telling both whether a page is open.
 */
#include "host/pdf/module_cairo_drawing.h"

#include <cairo-pdf.h>

#include <string>

#include "host/pdf/layout_page.h"

void CairoDrawing::BeginPage(double widthMm, double heightMm) {
  // The finished page must go out before the resize, because cairo takes a PDF page's size only
  // before anything is drawn on it.
  if (begun_) cairo_show_page(cr_);
  begun_ = true;
  cairo_pdf_surface_set_size(cairo_get_target(cr_), widthMm * kPointsPerMm, heightMm * kPointsPerMm);
}

void CairoDrawing::Finish() {
  if (begun_) cairo_show_page(cr_);
  begun_ = false;
}

void CairoDrawing::Dash(double mm) {
  // One length serves for dash and gap alike.
  if (mm > 0) cairo_set_dash(cr_, &mm, 1, 0);
  else cairo_set_dash(cr_, nullptr, 0, 0);
}

void CairoDrawing::Font(double points, bool bold) {
  cairo_set_font_face(cr_, bold ? bold_ : regular_);
  cairo_set_font_size(cr_, points / kPointsPerMm);
}

void CairoDrawing::Text(double x, double y, std::string_view utf8, double points, bool bold) {
  Font(points, bold);
  cairo_move_to(cr_, x, y);
  cairo_show_text(cr_, std::string(utf8).c_str());
}

double CairoDrawing::TextWidth(std::string_view utf8, double points, bool bold) {
  Font(points, bold);
  cairo_text_extents_t e;
  cairo_text_extents(cr_, std::string(utf8).c_str(), &e);
  return e.x_advance;
}
