// Build-time converter: reads two PC screen fonts (PSF1 with a Unicode
// table) and writes the 8 x 16 and 8 x 8 glyph tables indexed by code page
// 866 code.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/cp866.h"

namespace {

struct Font {
  int height = 0;
  std::vector<std::uint8_t> glyphs;
  std::map<char32_t, int> byUnicode;
};

std::vector<std::uint8_t> ReadGz(const char* path) {
  std::vector<std::uint8_t> out;
  gzFile f = gzopen(path, "rb");
  if (!f) return out;
  std::uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  gzclose(f);
  return out;
}

bool LoadPsf1(const char* path, Font& font) {
  auto d = ReadGz(path);
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) return false;
  int count = (d[2] & 1) ? 512 : 256;
  font.height = d[3];
  std::size_t glyphBytes = static_cast<std::size_t>(count) * font.height;
  if (d.size() < 4 + glyphBytes || !(d[2] & 2)) return false;
  font.glyphs.assign(d.begin() + 4, d.begin() + 4 + glyphBytes);
  std::size_t pos = 4 + glyphBytes;
  for (int g = 0; g < count && pos + 1 < d.size();) {
    char32_t u = d[pos] | (d[pos + 1] << 8);
    pos += 2;
    if (u == 0xFFFF) {
      ++g;
    } else if (u == 0xFFFE) {
      // A sequence follows; skip it up to the glyph's end.
      while (pos + 1 < d.size() && (d[pos] | (d[pos + 1] << 8)) != 0xFFFF) pos += 2;
    } else {
      font.byUnicode.emplace(u, g);
    }
  }
  return true;
}

bool Emit(std::FILE* out, const Font& font, const char* name) {
  std::fprintf(out, "const std::uint8_t %s[256][%d] = {\n", name, font.height);
  for (int code = 0; code < 256; ++code) {
    char32_t u = cp866::kGlyphs[code];
    std::fprintf(out, "  {");
    if (code == 0 || code == 32 || code == 0xFF) {
      for (int r = 0; r < font.height; ++r) std::fprintf(out, "0,");
    } else {
      auto it = font.byUnicode.find(u);
      if (it == font.byUnicode.end() && (code < 32 || code == 127)) {
        // The PC's symbol glyphs for control codes are a nicety, not text.
        for (int r = 0; r < font.height; ++r) std::fprintf(out, "0,");
        std::fprintf(out, "},\n");
        continue;
      }
      if (it == font.byUnicode.end()) {
        std::fprintf(stderr, "font_table: %s has no glyph for code %d\n", name, code);
        return false;
      }
      for (int r = 0; r < font.height; ++r)
        std::fprintf(out, "0x%02x,", font.glyphs[it->second * font.height + r]);
    }
    std::fprintf(out, "},\n");
  }
  std::fprintf(out, "};\n");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: font_table FONT16.psf.gz FONT8.psf.gz OUT.cpp\n");
    return 2;
  }
  Font f16, f8;
  if (!LoadPsf1(argv[1], f16) || f16.height != 16 || !LoadPsf1(argv[2], f8) || f8.height != 8) {
    std::fprintf(stderr, "font_table: cannot read the fonts\n");
    return 1;
  }
  std::string tmp = std::string(argv[3]) + ".tmp";
  std::FILE* out = std::fopen(tmp.c_str(), "w");
  if (!out) return 1;
  std::fprintf(out, "// Generated from %s and %s; do not edit.\n#include \"platform/fonts.h\"\n\n",
               argv[1], argv[2]);
  bool ok = Emit(out, f16, "kFont8x16") && Emit(out, f8, "kFont8x8");
  std::fclose(out);
  if (!ok || std::rename(tmp.c_str(), argv[3]) != 0) return 1;
  return 0;
}
