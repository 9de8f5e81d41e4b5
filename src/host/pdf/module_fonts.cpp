/*
 * Opens the two font files through FreeType and wraps them as cairo faces that close themselves.
 * Load, then each face, holds a count on the shared Library, and the last holder to let go shuts
 * FreeType down.
 */
#include "host/pdf/module_fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#ifndef VELMOR_PDF_FONT_DIR
#define VELMOR_PDF_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace {
// cairo keeps font faces in its caches after we let go of them, so the
// FreeType library lives until the last of its faces is given back.
struct Library {
  FT_Library ft = nullptr;
  int users = 0;
};

void Release(Library* lib) {
  if (--lib->users > 0) return;
  FT_Done_FreeType(lib->ft);
  delete lib;
}

struct FaceOwner {
  Library* lib;
  FT_Face face;
};

// cairo tells user data apart by this key's address, so its content does not matter.
const cairo_user_data_key_t kFaceKey{};

void DropFace(void* data) {
  auto* owner = static_cast<FaceOwner*>(data);
  // The face closes before its hold is released, since shutting FreeType down frees the faces
  // still open in it.
  FT_Done_Face(owner->face);
  Release(owner->lib);
  delete owner;
}

cairo_font_face_t* Open(Library* lib, const char* file, std::string& error) {
  const std::string path = std::string(VELMOR_PDF_FONT_DIR) + "/" + file;
  FT_Face face = nullptr;
  if (FT_New_Face(lib->ft, path.c_str(), 0, &face) != 0) {
    error = "the font " + path + " cannot be read (Debian: fonts-dejavu-core)";
    return nullptr;
  }
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
  ++lib->users;
  if (cairo_font_face_set_user_data(cf, &kFaceKey, new FaceOwner{lib, face}, DropFace) != CAIRO_STATUS_SUCCESS) {
    error = "the font " + path + " cannot be used";
    cairo_font_face_destroy(cf);
    FT_Done_Face(face);
    Release(lib);
    return nullptr;
  }
  return cf;
}
}  // namespace

PdfFonts::~PdfFonts() {
  if (regular) cairo_font_face_destroy(regular);
  if (bold) cairo_font_face_destroy(bold);
}

bool PdfFonts::Load(std::string& error) {
  auto* lib = new Library;
  if (FT_Init_FreeType(&lib->ft) != 0) {
    delete lib;
    error = "FreeType cannot be started";
    return false;
  }
  lib->users = 1;
  regular = Open(lib, "DejaVuSans.ttf", error);
  if (regular) bold = Open(lib, "DejaVuSans-Bold.ttf", error);
  // Gives up Load's own hold: with both faces open the count goes from 3 to 2, and with none it
  // reaches 0 and the library closes here.
  Release(lib);
  return regular && bold;
}
