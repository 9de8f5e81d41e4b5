#include "host/pdf/module_drawing.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kMarginMm = 10;

// A1 pixels are packed into native 32-bit words, the first pixel in the
// lowest bit on a little-endian machine and in the highest on a big-endian one.
std::uint32_t Bit(int i) {
  return std::endian::native == std::endian::little ? 1u << i : 0x80000000u >> i;
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

std::string MakePrintoutPdf(const Picture& page, Paper paper, std::string& error) {
  if (page.width <= 0 || page.height <= 0 || page.dpiX <= 0 || page.dpiY <= 0) {
    error = "the printout has no page to print";
    return {};
  }
  // The dots as a stencil: black where the printer struck, nothing elsewhere.
  cairo_surface_t* dots = cairo_image_surface_create(CAIRO_FORMAT_A1, page.width, page.height);
  cairo_surface_flush(dots);
  unsigned char* data = cairo_image_surface_get_data(dots);
  const int stride = cairo_image_surface_get_stride(dots);
  for (int y = 0; y < page.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < page.width; ++x)
      if (page.index[static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width) + static_cast<std::size_t>(x)])
        row[x / 32] |= Bit(x % 32);
  }
  cairo_surface_mark_dirty(dots);

  const PaperSize size = SizeOf(paper);
  const double pageW = size.widthMm * kPointsPerMm, pageH = size.heightMm * kPointsPerMm;
  double dotW = 72.0 / page.dpiX, dotH = 72.0 / page.dpiY;  // points
  // The dot-matrix printer's eight inches across fit A4 and Letter only with
  // narrow margins, which the page keeps rather than shrink the dots: the
  // margins give way first, and only a page larger than the paper is shrunk.
  const double fit = std::min({1.0, pageW / (page.width * dotW), pageH / (page.height * dotH)});
  dotW *= fit;
  dotH *= fit;
  const double room = std::min(kMarginMm * kPointsPerMm, (pageH - page.height * dotH) / 2);

  std::string bytes;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Append, &bytes, pageW, pageH);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Velmor printout");
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, (pageW - page.width * dotW) / 2, room);
  cairo_scale(cr, dotW, dotH);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(dots);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_mask(cr, pattern);
  cairo_pattern_destroy(pattern);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  cairo_surface_destroy(dots);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("the printout could not be drawn: ") + cairo_status_to_string(status);
    return {};
  }
  return bytes;
}
