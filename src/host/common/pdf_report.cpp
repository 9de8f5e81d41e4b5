#include "host/common/pdf_report.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "host/common/corrected_qt.h"
#include "host/common/pdf_fonts.h"
#include "host/common/pdf_module.h"
#include "platform/cp866.h"
#include "shell/program_texts.h"

namespace {
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kMargin = 15;           // mm
constexpr double kSpeed = 25;            // mm a second
constexpr double kSamplesPerSecond = 172.5;
constexpr double kColumnsPerSecond = 345;
constexpr int kFirstColumn = 22;         // the screen column of sample 1
constexpr int kSamples = 296;
constexpr double kMaxStripMm = 100;      // the tallest the paper is drawn
constexpr int kBaselineRow = 128;        // imported strips' baseline
constexpr double kDefaultScale = 60;     // the importer's pixels per millivolt
constexpr int kMaxScale = 999;           // the importer's largest

struct Rgb {
  double r, g, b;
};
constexpr Rgb kBlack{0, 0, 0}, kGrey{0.35, 0.35, 0.35}, kAlarm{0.8, 0, 0};
constexpr Rgb kMinorLine{0.97, 0.72, 0.72}, kMajorLine{0.9, 0.35, 0.35};
// One colour for each interval, one for each wave, told apart on paper.
constexpr std::array<Rgb, kDurations> kIntervalColours = {{{0, 0.3, 0.8}, {0, 0.55, 0.2}, {0.55, 0, 0.6}, {0.8, 0.45, 0}}};
constexpr std::array<Rgb, kAmplitudes> kWaveColours = {
    {{0, 0.45, 0.7}, {0.45, 0.3, 0}, {0.7, 0, 0.3}, {0.2, 0.45, 0.45}, {0.35, 0.2, 0.7}}};

constexpr std::array<const char*, kDurations> kIntervalNames = {"P-Q", "QRS", "Q-T", "R-R"};
constexpr std::array<const char*, kAmplitudes> kWaveNames = {"P", "Q", "R", "S", "T"};

// The normal ranges as the results screen gives them, and what they allow
// for the comparison the screen leaves to the clinician. A single figure
// with no bound (Q-T, R-R) marks nothing.
struct Norm {
  const char* text;
  double low, high;  // a bound of -1 is none
};
constexpr std::array<Norm, kDurations> kIntervalNorms = {
    {{"до - 0,2", -1, 0.2}, {"до - 0,1", -1, 0.1}, {"0,35", -1, -1}, {"1,0", -1, -1}}};
constexpr std::array<Norm, kAmplitudes> kWaveNorms = {
    {{"0,1 - 0,2", 0.1, 0.2}, {"не>1/4отR", -1, -1}, {"0,5 - 2,0", 0.5, 2.0}, {"до 0,6", -1, 0.6}, {"0,2 - 0,6", 0.2, 0.6}}};
constexpr Norm kPulseNorm = {"40 - 80", 40, 80};

bool Outside(const Norm& n, double v) { return (n.low >= 0 && v < n.low) || (n.high >= 0 && v > n.high); }

std::string Utf8(std::string_view cp866Text) { return cp866::ToUtf8(cp866Text); }

std::string Fixed(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string Trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// Drawing on the page in millimetres, text in points.
struct Page {
  cairo_t* cr;
  cairo_font_face_t* regular;
  cairo_font_face_t* bold;

  void Colour(Rgb c) const { cairo_set_source_rgb(cr, c.r, c.g, c.b); }
  // Text with its baseline at y; align 0 left, 1 right.
  double Text(double x, double y, const std::string& text, double points, bool strong = false, Rgb c = kBlack,
              double align = 0) const {
    cairo_set_font_face(cr, strong ? bold : regular);
    cairo_set_font_size(cr, points / kPointsPerMm);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    Colour(c);
    cairo_move_to(cr, x - align * e.x_advance, y);
    cairo_show_text(cr, text.c_str());
    return e.x_advance;
  }
  void Line(double x1, double y1, double x2, double y2, double width, Rgb c) const {
    Colour(c);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
  }
};

// The paper of the strip: where it lies on the page and how the trace maps
// onto it.
struct Strip {
  double left, top, width, height;  // mm
  double traceLeft;                 // where sample 1 lies
  double levelTop;                  // the highest level drawn (in trace rows) lies here
  double topRow;                    // that level
  StripGain gain;

  double X(double seconds) const { return traceLeft + seconds * kSpeed; }
  double XOfColumn(int column) const { return X((column - kFirstColumn) / kColumnsPerSecond); }
  double XOfSample(int sample) const { return X((sample - 1) / kSamplesPerSecond); }
  double Y(double row) const { return levelTop + (row - topRow) / gain.pixelsPerMv * gain.mmPerMv; }
};

void DrawGrid(const Page& p, const Strip& s) {
  cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_BUTT);
  // Minor lines first, so the major ones lie over them.
  for (int pass = 0; pass < 2; ++pass) {
    const double width = pass == 0 ? 0.1 : 0.2;
    const Rgb colour = pass == 0 ? kMinorLine : kMajorLine;
    for (int i = 0; i <= static_cast<int>(std::lround(s.width)); ++i)
      if ((i % 5 == 0) == (pass == 1)) p.Line(s.left + i, s.top, s.left + i, s.top + s.height, width, colour);
    for (int i = 0; i <= static_cast<int>(std::lround(s.height)); ++i)
      if ((i % 5 == 0) == (pass == 1)) p.Line(s.left, s.top + i, s.left + s.width, s.top + i, width, colour);
  }
}

// A rectangle 1 mV high and 0.2 s wide standing on the baseline of the
// strip, as an electrocardiograph prints before the trace.
void DrawCalibration(const Page& p, const Strip& s, double baseline) {
  const double x = s.left + 5, up = s.gain.mmPerMv, wide = 0.2 * kSpeed;
  p.Colour(kBlack);
  cairo_set_line_width(p.cr, 0.3);
  cairo_set_line_join(p.cr, CAIRO_LINE_JOIN_MITER);
  cairo_move_to(p.cr, x - 2.5, baseline);
  cairo_line_to(p.cr, x, baseline);
  cairo_line_to(p.cr, x, baseline - up);
  cairo_line_to(p.cr, x + wide, baseline - up);
  cairo_line_to(p.cr, x + wide, baseline);
  cairo_line_to(p.cr, x + wide + 2.5, baseline);
  cairo_stroke(p.cr);
}

// The samples as one smooth line: a Catmull-Rom spline through them, drawn
// as cubic Bezier pieces. A zero sample is a gap in the recording and
// breaks the line.
void DrawTrace(const Page& p, const Strip& s, const SampleTrace& t) {
  p.Colour(kBlack);
  cairo_set_line_width(p.cr, 0.3);
  cairo_set_line_join(p.cr, CAIRO_LINE_JOIN_ROUND);
  auto at = [&](int i) { return std::array<double, 2>{s.XOfSample(i), s.Y(t.s[static_cast<std::size_t>(i)])}; };
  auto present = [&](int i) { return i >= 1 && i <= kSamples && t.s[static_cast<std::size_t>(i)] != 0; };
  for (int i = 1; i <= kSamples; ++i) {
    if (!present(i)) continue;
    const auto a = at(i);
    if (!present(i - 1)) cairo_move_to(p.cr, a[0], a[1]);
    if (!present(i + 1)) continue;
    const auto b = at(i + 1);
    const auto before = present(i - 1) ? at(i - 1) : a;
    const auto after = present(i + 2) ? at(i + 2) : b;
    cairo_curve_to(p.cr, a[0] + (b[0] - before[0]) / 6, a[1] + (b[1] - before[1]) / 6, b[0] - (after[0] - a[0]) / 6,
                   b[1] - (after[1] - a[1]) / 6, b[0], b[1]);
  }
  cairo_stroke(p.cr);
}

// Each interval as a bracket above the trace from its start mark to its end
// mark, with dotted lines down through the trace; each wave as ticks at its
// isoline and maximum joined by an upright line, with its letter.
void DrawMarks(const Page& p, const Strip& s, const Measurement& m) {
  const double dash = 0.5;
  for (int i = 0; i < kDurations; ++i) {
    const MarkPair& k = m.DurationMarks[static_cast<std::size_t>(i)];
    if (!k.taken) continue;
    const Rgb c = kIntervalColours[static_cast<std::size_t>(i)];
    const double y = s.top + 3 + 3.5 * i, x1 = s.XOfColumn(k.first.column), x2 = s.XOfColumn(k.second.column);
    cairo_set_dash(p.cr, &dash, 1, 0);
    p.Line(x1, y, x1, s.top + s.height, 0.15, c);
    p.Line(x2, y, x2, s.top + s.height, 0.15, c);
    cairo_set_dash(p.cr, nullptr, 0, 0);
    p.Line(x1, y, x2, y, 0.3, c);
    p.Text(std::max(x1, x2) + 0.8, y + 1, kIntervalNames[static_cast<std::size_t>(i)], 6, true, c);
  }
  for (int i = 0; i < kAmplitudes; ++i) {
    const MarkPair& k = m.AmplitudeMarks[static_cast<std::size_t>(i)];
    if (!k.taken) continue;
    const Rgb c = kWaveColours[static_cast<std::size_t>(i)];
    const auto level = [&](const CursorMark& mark) { return s.Y(m.trace.s[static_cast<std::size_t>(mark.sample)]); };
    const double xi = s.XOfSample(k.first.sample), yi = level(k.first);
    const double xm = s.XOfSample(k.second.sample), ym = level(k.second);
    p.Line(xi - 1.5, yi, xi + 1.5, yi, 0.3, c);
    p.Line(xm - 1.5, ym, xm + 1.5, ym, 0.3, c);
    p.Line(xm, yi, xm, ym, 0.15, c);
    p.Text(xm + 1.7, ym + (ym <= yi ? 0 : 2), kWaveNames[static_cast<std::size_t>(i)], 6, true, c);
  }
}

Strip LayOutStrip(const Measurement& m, double left, double top) {
  Strip s{};
  s.gain = ChooseGain(m.trace, m.AmplitudeScale);
  int lowest = 32767, highest = -32768;  // rows: the highest level has the smallest row
  for (int i = 1; i <= kSamples; ++i) {
    const int v = m.trace.s[static_cast<std::size_t>(i)];
    if (v == 0) continue;
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  if (lowest > highest) lowest = highest = kBaselineRow;
  const double traceMm = std::min(kMaxStripMm, (highest - lowest) / s.gain.pixelsPerMv * s.gain.mmPerMv);
  // Room above for the interval brackets and the pulse, below for a margin.
  const double wanted = std::max(traceMm, s.gain.mmPerMv) + 20;
  s.left = left;
  s.top = top;
  s.height = std::min(kMaxStripMm + 20, std::ceil(wanted / 5) * 5);
  s.traceLeft = left + 15;
  s.width = std::ceil((15 + (kSamples - 1) / kSamplesPerSecond * kSpeed + 5) / 5) * 5;
  s.topRow = lowest;
  s.levelTop = top + 16 + (s.height - 20 - traceMm) / 2;
  return s;
}

std::string DateText(const LocalTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

// The value of one measurement, with its unit, and whether it lies outside
// its norm; a skipped measurement says so and is compared with nothing.
struct ValueCell {
  std::string text;
  bool outside = false;
};

ValueCell Interval(const Measurement& m, int i) {
  const auto u = static_cast<std::size_t>(i);
  if (!m.DurationMarks[u].taken) return {Utf8(m.values.DurationText[u]) + " с (пропуск)"};
  return {Utf8(m.values.DurationText[u]) + " с", Outside(kIntervalNorms[u], m.values.DurationSeconds[u])};
}

ValueCell Wave(const Measurement& m, int i, bool gainKnown) {
  const auto u = static_cast<std::size_t>(i);
  const std::string text = Utf8(m.values.AmplitudeText[u]);
  if (!m.AmplitudeMarks[u].taken) return {text + " мВ (пропуск)"};
  // Without a scale the millivolts mean nothing, and neither does a norm.
  if (!gainKnown) return {text};
  const double mv = std::fabs(m.values.AmplitudeMillivolts[u]);
  bool outside = Outside(kWaveNorms[u], mv);
  // The Q wave at most a quarter of the R wave, when R was measured.
  if (i == 1 && m.AmplitudeMarks[2].taken) outside = mv > std::fabs(m.values.AmplitudeMillivolts[2]) / 4;
  return {text + " мВ", outside};
}

void DrawValueRow(const Page& p, double y, const std::array<double, 6>& x, const std::string& name,
                  const ValueCell& value, const char* norm, int column) {
  p.Text(x[static_cast<std::size_t>(column)], y, name, 9);
  // A value outside its norm in bold red with a star, which stays plain on
  // a black and white printer; the star's meaning is said under the table.
  p.Text(x[static_cast<std::size_t>(column) + 1], y, value.text + (value.outside ? " *" : ""), 9, value.outside,
         value.outside ? kAlarm : kBlack);
  p.Text(x[static_cast<std::size_t>(column) + 2], y, norm, 9);
}

void DrawPage(const Page& p, const PdfReportFacts& f, PaperSize paper) {
  const Measurement& m = f.m;
  const ConfirmedHeader& h = f.header;
  const double right = paper.widthMm - kMargin;
  double y = kMargin + 6;
  p.Text(kMargin, y, "Электрокардиограмма", 16, true);
  p.Text(right, y, std::string("Velmor ") + std::string(kVersion), 9, false, kGrey, 1);
  y += 6;
  p.Text(kMargin, y, "Дата анализа: " + DateText(f.analysed) + "    Отчёт: " + Utf8(f.reportName), 9, false, kGrey);

  // The patient data as the form confirmed it.
  y += 10;
  p.Text(kMargin, y, "Данные обследования", 11, true);
  const std::array<std::pair<const char*, const std::string*>, 7> patient = {{
      {"Номер истории болезни или амбулаторной карты", &h.RecordNumber},
      {"Ф.И.О обследуемого", &h.Name},
      {"Дата", &h.Date},
      {"Время", &h.Time},
      {"Пол", &h.Sex},
      {"Возраст", &h.Age},
      {"Ф.И.О врача", &h.Doctor},
  }};
  for (const auto& [label, value] : patient) {
    y += 5;
    p.Text(kMargin, y, label, 9, false, kGrey);
    p.Text(kMargin + 85, y, Utf8(*value), 9);
  }

  // Where the strip came from: the file, and what its own header says of
  // the record and the strip's start.
  y += 8;
  std::string source = "Источник: файл " + Utf8(m.CardiogramPath);
  if (f.stored) {
    source += ", запись " + Utf8(f.stored->RecordNumber.Text());
    const std::string start = Trimmed(Utf8(f.stored->Date.Text()) + " " + Utf8(f.stored->Time.Text()));
    if (!start.empty()) source += ", начало полосы " + start;
  }
  p.Text(kMargin, y, source, 9);

  // The strip on its paper, and beside it what the paper means.
  y += 5;
  const Strip s = LayOutStrip(m, kMargin, std::round(y));
  DrawGrid(p, s);
  cairo_save(p.cr);
  cairo_rectangle(p.cr, s.left, s.top, s.width, s.height);
  cairo_clip(p.cr);
  const double baseline = s.top + s.height - 4;
  if (s.gain.known) DrawCalibration(p, s, baseline);
  DrawTrace(p, s, m.trace);
  DrawMarks(p, s, m);
  cairo_restore(p.cr);

  double ly = s.top + 4;
  const double lx = s.left + s.width + 8;
  p.Text(lx, ly, "Скорость 25 мм/с", 9);
  ly += 5;
  if (s.gain.known) {
    p.Text(lx, ly, "Усиление " + Fixed(s.gain.mmPerMv, s.gain.mmPerMv == std::floor(s.gain.mmPerMv) ? 0 : 1) + " мм/мВ", 9);
    ly += 5;
    p.Text(lx, ly, "Калибровочный импульс 1 мВ", 9);
    ly += 5;
    p.Text(lx, ly, "Масштаб записи " + std::to_string(m.AmplitudeScale) + " точек/мВ", 9, false, kGrey);
  } else {
    p.Text(lx, ly, "Усиление неизвестно", 9, true, kAlarm);
    ly += 5;
    p.Text(lx, ly, "Масштаб записи " + std::to_string(m.AmplitudeScale) + " точек/мВ не годится;", 9, false, kGrey);
    ly += 5;
    p.Text(lx, ly, "кривая показана при " + std::to_string(static_cast<int>(kDefaultScale)) + " точках/мВ", 9, false,
           kGrey);
  }
  ly += 5;
  p.Text(lx, ly, "Сетка 1 мм и 5 мм", 9, false, kGrey);
  ly += 8;
  p.Text(lx, ly, "Отметки: интервалы от начала до конца,", 8, false, kGrey);
  ly += 4;
  p.Text(lx, ly, "зубцы от изолинии до максимума", 8, false, kGrey);

  // The values beside their norms, as the results screen sets them.
  y = std::max(s.top + s.height, ly) + 10;
  const std::array<double, 6> x = {kMargin, kMargin + 28, kMargin + 56, kMargin + 86, kMargin + 110, kMargin + 145};
  p.Text(x[0], y, "Длительность", 9, true);
  p.Text(x[1], y, "Полученное", 9, true);
  p.Text(x[2], y, "Норма, с", 9, true);
  p.Text(x[3], y, "Амплитуда", 9, true);
  p.Text(x[4], y, "Полученное", 9, true);
  p.Text(x[5], y, "Норма, мВ", 9, true);
  p.Line(kMargin, y + 1.5, right, y + 1.5, 0.2, kGrey);
  const double rows = y + 2;
  bool anyOutside = false;
  for (int i = 0; i < kDurations; ++i) {
    const ValueCell value = Interval(m, i);
    anyOutside |= value.outside;
    DrawValueRow(p, rows + 5.5 * (i + 1), x, kIntervalNames[static_cast<std::size_t>(i)], value,
                 kIntervalNorms[static_cast<std::size_t>(i)].text, 0);
  }
  for (int i = 0; i < kAmplitudes; ++i) {
    const ValueCell value = Wave(m, i, s.gain.known);
    anyOutside |= value.outside;
    DrawValueRow(p, rows + 5.5 * (i + 1), x, std::string("Зубец ") + kWaveNames[static_cast<std::size_t>(i)], value,
                 kWaveNorms[static_cast<std::size_t>(i)].text, 3);
  }
  ValueCell pulse{Trimmed(Utf8(m.values.PulseText)) + " уд/мин"};
  if (m.DurationMarks[3].taken && m.values.DurationPixels[3] > 0) pulse.outside = Outside(kPulseNorm, m.values.Pulse);
  anyOutside |= pulse.outside;
  DrawValueRow(p, rows + 5.5 * 5, x, "Пульс", pulse, "40 - 80 уд/мин", 0);
  y = rows + 5.5 * 5 + 3;
  p.Line(kMargin, y, right, y, 0.2, kGrey);
  if (anyOutside) {
    y += 4;
    p.Text(kMargin, y, "* вне нормы", 8, true, kAlarm);
  }

  // QTc from the measured Q-T and R-R, as the results file gives them.
  y += 8;
  p.Text(kMargin, y, "Корригированный интервал Q-T (QTc)", 11, true);
  y += 5.5;
  const QtcFigures qtc = CorrectQtOf(m);
  if (!qtc.exact) {
    p.Text(kMargin, y, "не вычисляется: интервал Q-T или R-R пропущен или не положителен", 9);
  } else {
    const int rr = m.values.DurationPixels[3];
    p.Text(kMargin, y,
           "R-R этой полосы, измеренный курсором: " + std::to_string(rr) + " точек при 345 в секунду = " +
               Fixed(rr / kColumnsPerSecond, 3) + " с (пульс " + Fixed(60 * kColumnsPerSecond / rr, 1) + " уд/мин);",
           9);
    y += 5;
    p.Text(kMargin, y, "Q-T = " + Fixed(m.values.DurationPixels[2] / kColumnsPerSecond, 3) + " с", 9);
    y += 6;
    p.Text(kMargin + 45, y, "точно, мс", 9, true);
    p.Text(kMargin + 75, y, "по текстам экрана, мс", 9, true);
    const std::array<std::pair<const char*, double CorrectedQt::*>, 4> formulas = {
        {{"по Базетту", &CorrectedQt::bazett},
         {"по Фридеричиа", &CorrectedQt::fridericia},
         {"по Фрамингему", &CorrectedQt::framingham},
         {"по Ходжесу", &CorrectedQt::hodges}}};
    for (const auto& [name, figure] : formulas) {
      y += 5;
      p.Text(kMargin + 5, y, name, 9);
      p.Text(kMargin + 45, y, Fixed((*qtc.exact).*figure, 1), 9);
      p.Text(kMargin + 75, y, qtc.fromTexts ? Fixed((*qtc.fromTexts).*figure, 1) : "—", 9);
    }
    y += 5;
    p.Text(kMargin, y,
           "Точные значения — из длительностей в точках; по текстам экрана — из Q-T = " +
               Utf8(m.values.DurationText[2]) + " с и R-R = " + Utf8(m.values.DurationText[3]) + " с, как в отчёте.",
           8, false, kGrey);
  }

  p.Text(kMargin, paper.heightMm - kMargin + 5,
         std::string("Velmor ") + std::string(kVersion) + ", электрокардиографическая рабочая станция", 7, false,
         kGrey);
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

PaperSize SizeOf(Paper paper) { return paper == Paper::Letter ? PaperSize{215.9, 279.4} : PaperSize{210, 297}; }

StripGain ChooseGain(const SampleTrace& trace, int amplitudeScale) {
  StripGain g;
  if (amplitudeScale <= 0 || amplitudeScale > kMaxScale) {
    g.pixelsPerMv = kDefaultScale;
    g.known = false;
    return g;
  }
  g.pixelsPerMv = amplitudeScale;
  int lowest = 32767, highest = -32768;
  for (int i = 1; i <= kSamples; ++i) {
    const int v = trace.s[static_cast<std::size_t>(i)];
    if (v == 0) continue;
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  const double mv = highest > lowest ? (highest - lowest) / g.pixelsPerMv : 0;
  for (double mm : {10.0, 5.0, 2.5})
    if (mv * mm <= kMaxStripMm) {
      g.mmPerMv = mm;
      return g;
    }
  // A millivolt of a pixel or two: the scale says nothing sensible.
  return {kDefaultScale, 10, false};
}

std::string MakePdfReport(const PdfReportFacts& f, std::string& error) {
  const PaperSize paper = SizeOf(f.paper);
  PdfFonts fonts;
  if (!fonts.Load(error)) return {};
  std::string bytes;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(Append, &bytes, paper.widthMm * kPointsPerMm, paper.heightMm * kPointsPerMm);
  const std::string title = "ЭКГ " + Utf8(f.header.RecordNumber) + " " + Utf8(f.header.Name);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_AUTHOR, Utf8(f.header.Doctor).c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR,
                                 (std::string("Velmor ") + std::string(kVersion)).c_str());
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d", f.analysed.year, f.analysed.month,
                f.analysed.day, f.analysed.hour, f.analysed.minute, f.analysed.second);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, stamp);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kPointsPerMm, kPointsPerMm);
  DrawPage(Page{cr, fonts.regular, fonts.bold}, f, paper);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("the PDF could not be drawn: ") + cairo_status_to_string(status);
    return {};
  }
  return bytes;
}
