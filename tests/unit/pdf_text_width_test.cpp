// The page lays the PDF report out measuring its text by the fonts' advance
// widths, the desktop by cairo: the two must agree, or the page's report
// would wrap its lines elsewhere.
#include <gtest/gtest.h>

#include <cairo-pdf.h>

#include <string>

#include "host/pdf/layout_page.h"
#include "host/pdf/module_cairo_drawing.h"
#include "host/pdf/module_fonts.h"
#include "host/pdf/recorded_drawing.h"

TEST(PdfTextWidth, TheFontsAdvanceWidthsMeasureAsCairoDoes) {
  PdfFonts fonts;
  std::string error;
  ASSERT_TRUE(fonts.Load(error)) << error;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(nullptr, nullptr, 595, 842);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kPointsPerMm, kPointsPerMm);
  CairoDrawing cairo(cr, fonts.regular, fonts.bold);
  RecordedDrawing recorded(kDejaVuSans, kDejaVuSansBold);
  // Latin, Cyrillic with ё and Ё, digits and signs, dashes, a path, and a
  // character neither table holds (the fonts' missing glyph).
  for (const std::string text :
       {"Velmor 1.0, электрокардиографическая рабочая станция", "Ёжик, ёлка: №5 — 0,2 – 0,6 мВ; 75 уд/мин *",
        "C:\\SAMPLES\\<100.HEA>\\<MLII>\\01M00S00.CAR", "QTc 412.3 мс (AHA/ACCF/HRS)", "░▒▓│┤╡", "\xe4\xb8\x80", ""})
    for (double points : {6.0, 8.0, 9.0, 16.0})
      for (bool bold : {false, true})
        EXPECT_NEAR(recorded.TextWidth(text, points, bold), cairo.TextWidth(text, points, bold), 1e-6)
            << text << " " << points << (bold ? " bold" : "");
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
