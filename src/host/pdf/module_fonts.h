// The fonts of the PDF report: DejaVu Sans, regular and bold, read from the
// font files through FreeType, so the PDF embeds (a subset of) a font that
// holds Cyrillic whatever the machine's font configuration says.
#pragma once
#include <string>

typedef struct _cairo_font_face cairo_font_face_t;

struct PdfFonts {
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* bold = nullptr;
  PdfFonts() = default;
  ~PdfFonts();
  PdfFonts(const PdfFonts&) = delete;
  PdfFonts& operator=(const PdfFonts&) = delete;
  // False, with error set, when a font file is missing or unreadable.
  bool Load(std::string& error);
};
