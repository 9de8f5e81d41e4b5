// The report's PDF on the desktop: its layout drawn with cairo on a PDF
// surface, DejaVu Sans embedded.
#include <cairo-pdf.h>
#include <cairo.h>

#include "host/pdf/layout_page.h"
#include "host/pdf/layout_report.h"
#include "host/pdf/module_cairo_drawing.h"
#include "host/pdf/module_drawing.h"
#include "host/pdf/module_fonts.h"

namespace {
// Cairo calls this with each piece of the PDF as it produces it; closure is the string whose
// address was given when the surface was created.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

std::string MakePdfReport(const PdfReportFacts& f, std::string& error) {
  const PaperSize paper = SizeOf(f.paper);
  PdfFonts fonts;
  // Fonts load before cairo has made anything, so a failure here returns with nothing to release.
  if (!fonts.Load(error)) return {};
  std::string bytes;
  // Cairo takes a PDF surface's size in points, hence the conversion from millimetres. The surface
  // keeps the address of bytes, which must stay in place until the surface is finished.
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(Append, &bytes, paper.widthMm * kPointsPerMm, paper.heightMm * kPointsPerMm);
  const PdfDocumentInfo info = ReportInfo(f);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, info.title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_AUTHOR, info.author.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, info.creator.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, info.created.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_KEYWORDS, info.keywords.c_str());
  cairo_t* cr = cairo_create(surface);
  // From here one drawing unit is a millimetre, the unit the layout works in.
  cairo_scale(cr, kPointsPerMm, kPointsPerMm);
  CairoDrawing drawing(cr, fonts.regular, fonts.bold);
  DrawReport(drawing, f);
  drawing.Finish();
  cairo_destroy(cr);
  // Finishing writes out the rest of the PDF through Append, so bytes is complete only after it.
  // The status is read after this, to catch a failure in that last writing, and before the surface
  // is destroyed.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("the PDF could not be drawn: ") + cairo_status_to_string(status);
    return {};
  }
  return bytes;
}
