#include "host/pdf/layout_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "host/pdf/layout_lead_page.h"
#include "host/pdf/layout_page.h"
#include "host/readout/analysis_warnings.h"
#include "host/readout/corrected_qt.h"
#include "host/readout/norm_judgement.h"
#include "platform/cp866.h"
#include "program_version.h"

namespace {
constexpr double kMargin = 15;           // mm
constexpr double kSpeed = 25;            // mm a second
constexpr double kSamplesPerSecond = 172.5;
constexpr double kColumnsPerSecond = 345;
constexpr int kFirstColumn = 22;         // the screen column of sample 1
constexpr int kSamples = 296;
constexpr double kMaxStripMm = 100;      // the tallest the paper is drawn
constexpr int kBaselineRow = 128;        // imported strips' baseline
constexpr double kDefaultScale = 60;     // the importer's pixels per millivolt

constexpr Rgb kAlarm{0.8, 0, 0};
// One colour for each interval, one for each wave, told apart on paper.
constexpr std::array<Rgb, kDurations> kIntervalColours = {{{0, 0.3, 0.8}, {0, 0.55, 0.2}, {0.55, 0, 0.6}, {0.8, 0.45, 0}}};
constexpr std::array<Rgb, kAmplitudes> kWaveColours = {
    {{0, 0.45, 0.7}, {0.45, 0.3, 0}, {0.7, 0, 0.3}, {0.2, 0.45, 0.45}, {0.35, 0.2, 0.7}}};

constexpr std::array<const char*, kDurations> kIntervalNames = {"P-Q", "QRS", "Q-T", "R-R"};
constexpr std::array<const char*, kAmplitudes> kWaveNames = {"P", "Q", "R", "S", "T"};

// The normal ranges as the results screen gives them; what a value is
// judged against is norm_judgement's.
constexpr std::array<const char*, kDurations> kIntervalNorms = {"до - 0,2", "до - 0,1", "0,35", "1,0"};
constexpr std::array<const char*, kAmplitudes> kWaveNorms = {"0,1 - 0,2", "не>1/4отR", "0,5 - 2,0", "до 0,6",
                                                             "0,2 - 0,6"};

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
  DrawMillimetreGrid(p, s.left, s.top, s.left + s.width, s.top + s.height);
}

// A rectangle 1 mV high and 0.2 s wide standing on the baseline of the
// strip, as an electrocardiograph prints before the trace.
void DrawCalibration(const Page& p, const Strip& s, double baseline) {
  p.Pulse(s.left + 5, baseline, s.gain.mmPerMv, 0.2 * kSpeed, 2.5, 2.5);
}

// The samples as one smooth line: a Catmull-Rom spline through them, drawn
// as cubic Bezier pieces. A zero sample is a gap in the recording and
// breaks the line.
void DrawTrace(const Page& p, const Strip& s, const SampleTrace& t) {
  p.Colour(kBlack);
  p.d.LineWidth(0.3);
  p.d.RoundJoins(true);
  auto at = [&](int i) { return std::array<double, 2>{s.XOfSample(i), s.Y(t.s[static_cast<std::size_t>(i)])}; };
  auto present = [&](int i) { return i >= 1 && i <= kSamples && t.s[static_cast<std::size_t>(i)] != 0; };
  for (int i = 1; i <= kSamples; ++i) {
    if (!present(i)) continue;
    const auto a = at(i);
    if (!present(i - 1)) p.d.MoveTo(a[0], a[1]);
    if (!present(i + 1)) continue;
    const auto b = at(i + 1);
    const auto before = present(i - 1) ? at(i - 1) : a;
    const auto after = present(i + 2) ? at(i + 2) : b;
    p.d.CurveTo(a[0] + (b[0] - before[0]) / 6, a[1] + (b[1] - before[1]) / 6, b[0] - (after[0] - a[0]) / 6,
                b[1] - (after[1] - a[1]) / 6, b[0], b[1]);
  }
  p.d.Stroke();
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
    p.d.Dash(dash);
    p.Line(x1, y, x1, s.top + s.height, 0.15, c);
    p.Line(x2, y, x2, s.top + s.height, 0.15, c);
    p.d.Dash(0);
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

// The value of one measurement, with its unit, as judged against its norm:
// a skipped measurement says so, one a warning stands against reads "not
// measured" instead of a figure.
struct ValueCell {
  std::string text;
  bool outside = false;
};

ValueCell Cell(std::string shown, const char* unit, bool taken, const NormJudgement& n) {
  if (!taken) return {shown + unit + " (пропуск)"};
  if (n.unmeasured) return {"не измерено"};
  return {shown + unit, n.outside.value_or(false)};
}

void DrawValueRow(const Page& p, double y, const std::array<double, 6>& x, const std::string& name,
                  const ValueCell& value, const char* norm, int column) {
  p.Text(x[static_cast<std::size_t>(column)], y, name, 9);
  // A value outside its norm in bold red with a star, which stays plain on
  // a black and white printer; the star's reasons are given under the table.
  p.Text(x[static_cast<std::size_t>(column) + 1], y, value.text + (value.outside ? " *" : ""), 9, value.outside,
         value.outside ? kAlarm : kBlack);
  p.Text(x[static_cast<std::size_t>(column) + 2], y, norm, 9);
}

void DrawFooter(const Page& p, PaperSize paper) {
  p.Text(kMargin, paper.heightMm - kMargin - 1.5,
         std::string("Velmor ") + std::string(kVersion) + ", электрокардиографическая рабочая станция", 7, false,
         kGrey);
}

// Lines down the page from the top margin to the bottom one, the next page
// begun where one runs out.
struct Flow {
  const Page& p;
  PaperSize paper;
  double y;
  double Bottom() const { return paper.heightMm - kMargin - 6; }
  // Room for height more below y, on a new page if this one has none.
  void Room(double height) {
    if (y + height <= Bottom()) return;
    DrawFooter(p, paper);
    p.d.BeginPage(paper.widthMm, paper.heightMm);
    y = kMargin + 5;
  }
  // The text wrapped within x and right, each line step below the last.
  void Paragraph(double x, double right, const std::string& text, double points, double step, bool strong = false,
                 Rgb c = kBlack) {
    for (const std::string& line : p.Lines(text, right - x, points, strong)) {
      y += step;
      Room(0);
      p.Text(x, y, line, points, strong, c);
    }
  }
};

void DrawPage(const Page& p, const PdfReportFacts& f, PaperSize paper) {
  const Measurement& m = f.m;
  const ConfirmedHeader& h = f.header;
  const double right = paper.widthMm - kMargin;
  Flow flow{p, paper, kMargin + 6};
  double& y = flow.y;
  const std::string version = std::string("Velmor ") + std::string(kVersion);
  p.Text(kMargin, y, "Электрокардиограмма", 16, true);
  p.Text(right, y, version, 9, false, kGrey, 1);
  y += 1;
  flow.Paragraph(kMargin, right, "Дата анализа: " + DateText(f.analysed) + "    Отчёт: " + Utf8(f.reportName), 9, 5,
                 false, kGrey);

  // The patient data as the form confirmed it.
  y += 10;
  flow.Room(0);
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
    flow.Room(5);
    p.Text(kMargin, y + 5, label, 9, false, kGrey);
    flow.Paragraph(kMargin + 85, right, Utf8(*value), 9, 5);
  }

  // Where the strip came from: the file, and what its own header says of
  // the record and the strip's start.
  y += 3;
  std::string source = "Источник: файл " + Utf8(m.CardiogramPath);
  if (f.stored) {
    source += ", запись " + Utf8(f.stored->RecordNumber.Text());
    const std::string start = Trimmed(Utf8(f.stored->Date.Text()) + " " + Utf8(f.stored->Time.Text()));
    if (!start.empty()) source += ", начало полосы " + start;
  }
  flow.Paragraph(kMargin, right, source, 9, 5);

  // The strip on its paper, and beside it what the paper means.
  y += 5;
  Strip s = LayOutStrip(m, kMargin, std::round(y));
  // The strip and its legend beside it on one page.
  const double before = y;
  flow.Room(std::max(s.height, 45.0));
  if (y != before) s = LayOutStrip(m, kMargin, std::round(y));
  DrawGrid(p, s);
  p.d.Save();
  p.Outline(s.left, s.top, s.width, s.height);
  p.d.Clip();
  const double baseline = s.top + s.height - 4;
  if (s.gain.known) DrawCalibration(p, s, baseline);
  DrawTrace(p, s, m.trace);
  DrawMarks(p, s, m);
  p.d.Restore();

  Flow legend{p, paper, s.top - 1};
  const double lx = s.left + s.width + 8;
  legend.Paragraph(lx, right, "Скорость 25 мм/с", 9, 5);
  if (s.gain.known) {
    legend.Paragraph(lx, right,
                     "Усиление " + Fixed(s.gain.mmPerMv, s.gain.mmPerMv == std::floor(s.gain.mmPerMv) ? 0 : 1) +
                         " мм/мВ",
                     9, 5);
    legend.Paragraph(lx, right, "Калибровочный импульс 1 мВ", 9, 5);
    legend.Paragraph(lx, right, "Масштаб записи " + std::to_string(m.AmplitudeScale) + " точек/мВ", 9, 5, false,
                     kGrey);
  } else {
    legend.Paragraph(lx, right, "Усиление неизвестно", 9, 5, true, kAlarm);
    legend.Paragraph(lx, right,
                     "Масштаб записи " + std::to_string(m.AmplitudeScale) + " точек/мВ не годится; кривая показана при " +
                         std::to_string(static_cast<int>(kDefaultScale)) + " точках/мВ",
                     9, 5, false, kGrey);
  }
  legend.Paragraph(lx, right, "Сетка 1 мм и 5 мм", 9, 5, false, kGrey);
  legend.y += 3;
  legend.Paragraph(lx, right, "Отметки: интервалы от начала до конца, зубцы от изолинии до максимума", 8, 4, false,
                   kGrey);

  // The values beside their norms, as the results screen sets them, each
  // judged as norm_judgement judges it.
  const NormJudgements norms = JudgeNorms(m, SexOf(h.Sex));
  y = std::max(s.top + s.height, legend.y) + 10;
  flow.Room(5.5 * 5 + 5);
  const std::array<double, 6> x = {kMargin, kMargin + 28, kMargin + 56, kMargin + 86, kMargin + 110, kMargin + 145};
  p.Text(x[0], y, "Длительность", 9, true);
  p.Text(x[1], y, "Полученное", 9, true);
  p.Text(x[2], y, "Норма, с", 9, true);
  p.Text(x[3], y, "Амплитуда", 9, true);
  p.Text(x[4], y, "Полученное", 9, true);
  p.Text(x[5], y, "Норма, мВ", 9, true);
  p.Line(kMargin, y + 1.5, right, y + 1.5, 0.2, kGrey);
  const double rows = y + 2;
  // What lies outside its norm, and why, for the lines under the table.
  std::vector<std::string> reasons;
  for (int i = 0; i < kDurations; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const ValueCell value = Cell(Utf8(m.values.DurationText[u]), " с", m.DurationMarks[u].taken, norms.intervals[u]);
    if (value.outside) reasons.push_back(std::string(kIntervalNames[u]) + " " + value.text + " — " + norms.intervals[u].whyRu);
    DrawValueRow(p, rows + 5.5 * (i + 1), x, kIntervalNames[u], value, kIntervalNorms[u], 0);
  }
  // Without a usable scale the millivolts mean nothing: the amplitude's
  // text stands alone.
  const bool millivolts = ScaleGivesMillivolts(m.trace, m.AmplitudeScale);
  for (int i = 0; i < kAmplitudes; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const ValueCell value = Cell(Utf8(m.values.AmplitudeText[u]), millivolts ? " мВ" : "", m.AmplitudeMarks[u].taken,
                                 norms.waves[u]);
    const std::string name = std::string("Зубец ") + kWaveNames[u];
    if (value.outside) reasons.push_back(name + " " + value.text + " — " + norms.waves[u].whyRu);
    DrawValueRow(p, rows + 5.5 * (i + 1), x, name, value, kWaveNorms[u], 3);
  }
  const bool pulseTaken = m.DurationMarks[3].taken && m.values.DurationPixels[3] > 0;
  ValueCell pulse = pulseTaken && norms.pulse.unmeasured
                        ? ValueCell{"не измерено"}
                        : ValueCell{Trimmed(Utf8(m.values.PulseText)) + " уд/мин", norms.pulse.outside.value_or(false)};
  if (pulse.outside) reasons.push_back("Пульс " + pulse.text + " — " + norms.pulse.whyRu);
  DrawValueRow(p, rows + 5.5 * 5, x, "Пульс", pulse, "40 - 80 уд/мин", 0);
  y = rows + 5.5 * 5 + 3;
  p.Line(kMargin, y, right, y, 0.2, kGrey);
  if (!reasons.empty()) {
    y += 1;
    flow.Paragraph(kMargin, right, "* вне нормы:", 8, 4, true, kAlarm);
    for (const std::string& r : reasons) flow.Paragraph(kMargin + 4, right, r, 8, 4, false, kAlarm);
  }

  // What the readout and the results file warn of, in a box under the
  // values, kept whole on one page.
  const std::vector<std::string> warnings = AnalysisWarnings(m, Words::Russian);
  if (!warnings.empty()) {
    const std::string title = "Предупреждения: эти значения нельзя принимать за измерения";
    std::vector<std::string> lines;
    for (const std::string& w : warnings)
      for (const std::string& l : p.Lines(w, right - kMargin - 8, 8)) lines.push_back(l);
    const double height = 4.5 + 4.0 * static_cast<double>(lines.size()) + 2.5;
    y += 4;
    flow.Room(height);
    const double top = y;
    y += 4.5;
    p.Text(kMargin + 2, y, title, 8, true, kAlarm);
    for (const std::string& l : lines) {
      y += 4;
      p.Text(kMargin + 6, y, l, 8);
    }
    y += 2.5;
    p.d.LineWidth(0.3);
    p.Colour(kAlarm);
    p.Box(kMargin, top, right - kMargin, y - top);
  }

  // QTc from the measured Q-T and R-R, as the results file gives them.
  y += 8;
  flow.Room(5.5);
  p.Text(kMargin, y, "Корригированный интервал Q-T (QTc)", 11, true);
  const QtcFigures qtc = CorrectQtOf(m);
  if (!qtc.exact) {
    flow.Paragraph(kMargin, right, "не вычисляется: интервал Q-T или R-R пропущен или не положителен", 9, 5.5);
  } else if (norms.intervals[2].unmeasured || norms.intervals[3].unmeasured) {
    flow.Paragraph(kMargin, right, "не вычисляется: интервал Q-T или R-R не измерен (см. предупреждения)", 9, 5.5);
  } else {
    const int rr = m.values.DurationPixels[3];
    y += 0.5;
    flow.Paragraph(kMargin, right,
                   "R-R этой полосы, измеренный курсором: " + std::to_string(rr) + " точек при 345 в секунду = " +
                       Fixed(rr / kColumnsPerSecond, 3) + " с (пульс " + Fixed(60 * kColumnsPerSecond / rr, 1) +
                       " уд/мин);",
                   9, 5);
    flow.Paragraph(kMargin, right, "Q-T = " + Fixed(m.values.DurationPixels[2] / kColumnsPerSecond, 3) + " с", 9, 5);
    y += 1;
    flow.Room(5 + 5 * 4);
    y += 5;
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
    flow.Paragraph(kMargin, right,
                   "Точные значения — из длительностей в точках; по текстам экрана — из Q-T = " +
                       Utf8(m.values.DurationText[2]) + " с и R-R = " + Utf8(m.values.DurationText[3]) +
                       " с, как в отчёте.",
                   8, 5, false, kGrey);
    if (norms.qtc.outside) {
      const bool outside = *norms.qtc.outside;
      y += 1;
      flow.Paragraph(kMargin, right, norms.qtc.whyRu + (outside ? " *" : ""), 9, 5, outside, outside ? kAlarm : kBlack);
    }
  }
  // The limits the QTc is judged by, and where they come from.
  flow.Paragraph(kMargin, right,
                 "QTc оценивается по Базетту, по точным значениям: удлинён от " + Fixed(kQtcLongMen, 0) +
                     " мс у мужчин и от " + Fixed(kQtcLongWomen, 0) + " мс у женщин (пол не известен — от " +
                     Fixed(kQtcLongMen, 0) + " мс), укорочен менее " + Fixed(kQtcShort, 0) +
                     " мс. Пределы — по рекомендациям AHA/ACCF/HRS по стандартизации и интерпретации ЭКГ, "
                     "часть IV (Rautaharju P.M. и др., Circulation 2009; 119: e241–e250).",
                 8, 5, false, kGrey);

  DrawFooter(p, paper);
}

}  // namespace

PaperSize SizeOf(Paper paper) { return paper == Paper::Letter ? PaperSize{215.9, 279.4} : PaperSize{210, 297}; }

StripGain ChooseGain(const SampleTrace& trace, int amplitudeScale) {
  // A scale the importer cannot write, or a millivolt of a pixel or two:
  // the scale says nothing sensible.
  if (!ScaleGivesMillivolts(trace, amplitudeScale)) return {kDefaultScale, 10, false};
  StripGain g;
  g.pixelsPerMv = amplitudeScale;
  const double mv = TraceSpanRows(trace) / g.pixelsPerMv;
  for (double mm : {10.0, 5.0, 2.5})
    if (mv * mm <= kMaxStripMm) {
      g.mmPerMv = mm;
      return g;
    }
  return {kDefaultScale, 10, false};
}

PdfDocumentInfo ReportInfo(const PdfReportFacts& f) {
  PdfDocumentInfo info;
  info.title = "ЭКГ " + Utf8(f.header.RecordNumber) + " " + Utf8(f.header.Name);
  info.author = Utf8(f.header.Doctor);
  info.creator = std::string("Velmor ") + std::string(kVersion);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d", f.analysed.year, f.analysed.month,
                f.analysed.day, f.analysed.hour, f.analysed.minute, f.analysed.second);
  info.created = stamp;
  info.keywords = PdfRecordKeywords(f.header.RecordNumber);
  return info;
}

void DrawReport(Drawing& d, const PdfReportFacts& f) {
  const PaperSize paper = SizeOf(f.paper);
  d.BeginPage(paper.widthMm, paper.heightMm);
  DrawPage(Page{d}, f, paper);
  if (f.leads) {
    d.BeginPage(f.leads->widthMm, f.leads->heightMm);
    DrawLeadPage(Page{d}, *f.leads, f.header);
  }
}
