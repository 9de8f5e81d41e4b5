// Build-time converter: reads TrueType fonts through FreeType and writes
// their advance widths by character (host/pdf/font_advances.h), for the
// characters the report can hold: Latin, Cyrillic, punctuation, signs and
// the box drawing of code page 866.
//   font_advances OUT.cpp NAME FONT-FILE [NAME FONT-FILE ...]
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>

namespace {
constexpr char32_t kRanges[][2] = {{0x20, 0x24F}, {0x400, 0x52F}, {0x2000, 0x22FF}, {0x2500, 0x25FF}};

bool Write(FT_Library ft, const char* name, const char* file, std::string& out) {
  FT_Face face = nullptr;
  if (FT_New_Face(ft, file, 0, &face) != 0) {
    std::fprintf(stderr, "font_advances: cannot read %s\n", file);
    return false;
  }
  auto advance = [&](FT_UInt glyph) {
    FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
    return face->glyph->metrics.horiAdvance;
  };
  const std::string table = std::string("k") + name + "Table";
  out += "constexpr FontAdvance " + table + "[] = {";
  int count = 0;
  for (const auto& range : kRanges)
    for (char32_t c = range[0]; c <= range[1]; ++c)
      if (FT_UInt glyph = FT_Get_Char_Index(face, c); glyph != 0) {
        out += (count++ % 8 == 0 ? "\n    " : " ") + std::string("{") + std::to_string(c) + ", " +
               std::to_string(advance(glyph)) + "},";
      }
  out += "\n};\n";
  out += "}  // namespace\nconst FontAdvances k" + std::string(name) + "{" + std::to_string(face->units_per_EM) +
         ", " + std::to_string(advance(0)) + ", " + table + ", " + std::to_string(count) + "};\nnamespace {\n";
  FT_Done_Face(face);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: font_advances OUT.cpp NAME FONT-FILE [NAME FONT-FILE ...]\n");
    return 2;
  }
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) != 0) return 1;
  std::string out = "// Written by tools/font_advances.cpp from the font files.\n#include \"host/pdf/font_advances.h\"\n\nnamespace {\n";
  for (int i = 2; i + 1 < argc; i += 2)
    if (!Write(ft, argv[i], argv[i + 1], out)) return 1;
  out += "}  // namespace\n";
  FT_Done_FreeType(ft);
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "font_advances: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
