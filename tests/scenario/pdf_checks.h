// How the PDF report is checked, wherever it was made (velmor-headless's,
// the page's): its text by pdftotext, its paper on a pdftoppm raster at
// 254 dpi, where a millimetre is 10 pixels.
#pragma once
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pdfcheck {

// Standard output of a shell command.
inline std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A page rendered by pdftoppm as 8-bit RGB.
struct Raster {
  int width = 0, height = 0;
  std::string rgb;
  const unsigned char* At(int x, int y) const {
    return reinterpret_cast<const unsigned char*>(rgb.data()) + 3 * (static_cast<std::size_t>(y) * width + x);
  }
  // The grid's pink and red: red well above green and blue.
  bool Grid(int x, int y) const {
    const unsigned char* p = At(x, y);
    return p[0] > 180 && p[1] < 215 && p[2] < 215 && p[0] - p[1] > 30;
  }
  bool Black(int x, int y) const {
    const unsigned char* p = At(x, y);
    return p[0] < 90 && p[1] < 90 && p[2] < 90;
  }
};

// The page (the first when 0) at dpi; empty when it cannot be rendered.
inline Raster Render(const std::string& pdf, int dpi, int page = 0) {
  const std::string pages = page > 0 ? "-f " + std::to_string(page) + " -l " + std::to_string(page) + " " : "";
  const std::string ppm = Output("pdftoppm " + pages + "-r " + std::to_string(dpi) + " " + Quote(pdf));
  Raster r;
  int maxval = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &maxval, &used) != 3 || maxval != 255) return r;
  r.rgb = ppm.substr(static_cast<std::size_t>(used) + 1);
  if (r.rgb.size() != 3u * r.width * r.height) r.width = r.height = 0;
  return r;
}

// The centres of the runs of columns (or rows) where `on` holds for most of
// a line across the strip.
template <typename On>
std::vector<double> LineCentres(int from, int to, On on) {
  std::vector<double> centres;
  int start = -1;
  for (int i = from; i <= to + 1; ++i) {
    const bool lit = i <= to && on(i);
    if (lit && start < 0) start = i;
    if (!lit && start >= 0) centres.push_back((start + i - 1) / 2.0), start = -1;
  }
  return centres;
}

// A strip's paper at 254 dpi: the box of the grid's colour, the centres of
// its upright and its level lines (columns and rows where most of the box
// is grid or a line over it), and the black rows down the column through
// the pulse's top and down the one through its lead-in (columns from the
// box's left; depth pixels from its top, 0 the whole box).
struct PaperFigures {
  int left = 0, right = -1, top = 0, bottom = -1;
  std::vector<double> upright, across, pulseTop, leadIn;
};

inline PaperFigures MeasurePaper(const Raster& page, int pulseColumn, int leadInColumn, int depth = 0) {
  PaperFigures f{page.width, -1, page.height, -1, {}, {}, {}, {}};
  for (int y = 0; y < page.height; y += 2)
    for (int x = 0; x < page.width; x += 2)
      if (page.Grid(x, y))
        f.left = std::min(f.left, x), f.right = std::max(f.right, x), f.top = std::min(f.top, y),
        f.bottom = std::max(f.bottom, y);
  if (f.right < f.left) return f;
  f.upright = LineCentres(f.left - 3, f.right + 3, [&](int x) {
    int lit = 0;
    for (int y = f.top; y <= f.bottom; ++y) lit += page.Grid(x, y);
    return lit > (f.bottom - f.top) / 2;
  });
  f.across = LineCentres(f.top - 3, f.bottom + 3, [&](int y) {
    int lit = 0;
    for (int x = f.left; x <= f.right; ++x) lit += page.Grid(x, y);
    return lit > (f.right - f.left) / 2;
  });
  const int end = depth > 0 ? f.top + depth : f.bottom;
  auto blackRows = [&](int x) { return LineCentres(f.top, end, [&](int y) { return page.Black(x, y); }); };
  f.pulseTop = blackRows(f.left + pulseColumn);
  f.leadIn = blackRows(f.left + leadInColumn);
  return f;
}

// What is wrong with the paper: at least minLines grid lines each way,
// each 1 mm (10 pixels) from the next, 1.00 mm within 1 % over the whole
// strip; one pulse top and one lead-in, the top 10 mm (1 mV at 10 mm/mV)
// above the lead-in. Empty when nothing is.
inline std::vector<std::string> PaperFaults(const PaperFigures& f, std::size_t minLines) {
  std::vector<std::string> faults;
  auto say = [&](const std::string& what, double v) { faults.push_back(what + " " + std::to_string(v)); };
  for (const auto* lines : {&f.upright, &f.across}) {
    const char* way = lines == &f.upright ? "upright" : "level";
    if (lines->size() < minLines) {
      say(std::string(way) + " grid lines, too few:", static_cast<double>(lines->size()));
      continue;
    }
    for (std::size_t i = 1; i < lines->size(); ++i)
      if (std::abs((*lines)[i] - (*lines)[i - 1] - 10) > 1.5)
        say(std::string(way) + " grid line " + std::to_string(i) + " this far (px) from the last:", (*lines)[i] - (*lines)[i - 1]);
    const double mm = (lines->back() - lines->front()) / static_cast<double>(lines->size() - 1);
    if (std::abs(mm - 10) > 0.1) say(std::string(way) + " grid lines' mean spacing (px):", mm);
  }
  if (f.pulseTop.size() != 1 || f.leadIn.size() != 1) {
    say("black rows at the pulse's top and its lead-in, not one each:",
        static_cast<double>(f.pulseTop.size() * 100 + f.leadIn.size()));
  } else if (std::abs(f.leadIn[0] - f.pulseTop[0] - 100) > 1.5) {
    say("the pulse's height (px):", f.leadIn[0] - f.pulseTop[0]);
  }
  return faults;
}

inline std::string Fixed1(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// What the report's PDF of NORM75.CAR's analysis (scripts/analysis_keys.sh,
// the form kept) must say: each value as the report file gives it, with
// its unit; the patient data of the form, Cyrillic included; the
// cardiogram's DOS path and the moment of the analysis; QTc by the four
// formulas as the results file's entry has them, both figures.
inline std::vector<std::string> ReportTexts(const nlohmann::json& entry, const std::string& cardiogram,
                                            const std::string& analysed) {
  std::vector<std::string> wanted = {"1234/98", "Иванов Иван Иванович", "Петрова А.С.", cardiogram,
                                     "0.15 с", "0.10 с", "0.36 с", "0.80 с", "0.15 мВ", "-0.10 мВ", "1.20 мВ",
                                     "-0.30 мВ", "0.30 мВ", "75 уд/мин", "Скорость 25 мм/с", "Усиление 10 мм/мВ",
                                     analysed, "Velmor"};
  for (const char* figures : {"qtc_ms", "qtc_ms_from_texts"})
    for (const char* formula : {"bazett", "fridericia", "framingham", "hodges"})
      wanted.push_back(Fixed1(entry[figures][formula].get<double>()));
  return wanted;
}

}  // namespace pdfcheck
