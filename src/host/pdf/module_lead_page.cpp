/*
 * Draws one landscape page of leads in millimetres: the heading lines, a grid under all the
 * traces, then trace by trace the pulse or join mark, the curve, the name, the strip's outline and
 * the beat labels. Times become positions by their distance from a trace's own fromSeconds, so
 * curve, outline and labels agree. What is drawn later lies over what came before, which is why
 * the grid comes first.
 */
#include "host/pdf/module_lead_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/cp866.h"

namespace {
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kMmPerSecond = 25, kMmPerMillivolt = 10;
constexpr double kPulseRoom = 10;  // mm before a row's trace, for its pulse

struct Rgb {
  double r, g, b;
};
// The first page's colours.
constexpr Rgb kBlack{0, 0, 0}, kGrey{0.35, 0.35, 0.35}, kMinorLine{0.97, 0.72, 0.72}, kMajorLine{0.9, 0.35, 0.35};
constexpr Rgb kOutline{0, 0.3, 0.8}, kBeat{0, 0.45, 0.2}, kOtherBeat{0.8, 0, 0};

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", s);
  return buf;
}

struct Sheet {
  cairo_t* cr;
  cairo_font_face_t* regular;
  cairo_font_face_t* bold;

  void Colour(Rgb c) const { cairo_set_source_rgb(cr, c.r, c.g, c.b); }
  void Line(double x0, double y0, double x1, double y1, double width, Rgb c) const {
    Colour(c);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
  }
  // Text with its baseline at y; align 0 left, 0.5 centred.
  void Text(double x, double y, const std::string& text, double points, bool strong, Rgb c, double align = 0) const {
    cairo_set_font_face(cr, strong ? bold : regular);
    // The context counts in millimetres, so a size in points is converted: 10 points make about
    // 3.53 mm.
    cairo_set_font_size(cr, points / kPointsPerMm);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    Colour(c);
    // The advance measured above sets the shift: a label 2 mm wide with align 0.5 starts 1 mm left
    // of x.
    cairo_move_to(cr, x - align * e.x_advance, y);
    cairo_show_text(cr, text.c_str());
  }
};

void Grid(const Sheet& s, double left, double top, double right, double bottom) {
  // Butt caps end the lines exactly at the box's edge.
  cairo_set_line_cap(s.cr, CAIRO_LINE_CAP_BUTT);
  // Minor lines first, so the major ones lie over them.
  for (int pass = 0; pass < 2; ++pass) {
    const double width = pass == 0 ? 0.1 : 0.2;
    const Rgb colour = pass == 0 ? kMinorLine : kMajorLine;
    // Lines stand at whole millimetres from the left edge, both ends included: a box 250 mm wide
    // gets 251, of which the 51 at multiples of five are major.
    for (int i = 0; i <= static_cast<int>(std::lround(right - left)); ++i)
      if ((i % 5 == 0) == (pass == 1)) s.Line(left + i, top, left + i, bottom, width, colour);
    for (int i = 0; i <= static_cast<int>(std::lround(bottom - top)); ++i)
      if ((i % 5 == 0) == (pass == 1)) s.Line(left, top + i, right, top + i, width, colour);
  }
}

// A 1 mV step held 0.2 s on the row's baseline, before its trace.
void Pulse(const Sheet& s, const LeadPageTrace& t) {
  // The step runs from 9 mm to 1 mm before the trace, inside kPulseRoom: it rises at 7 mm, stays
  // up for 0.2 s or 5 mm, and falls at 2 mm. y grows downwards, so up is the smaller value.
  const double base = t.baselineMm, up = base - kMmPerMillivolt, x = t.leftMm - 7;
  s.Colour(kBlack);
  cairo_set_line_width(s.cr, 0.3);
  cairo_set_line_join(s.cr, CAIRO_LINE_JOIN_MITER);
  cairo_move_to(s.cr, x - 2, base);
  cairo_line_to(s.cr, x, base);
  cairo_line_to(s.cr, x, up);
  cairo_line_to(s.cr, x + 0.2 * kMmPerSecond, up);
  cairo_line_to(s.cr, x + 0.2 * kMmPerSecond, base);
  cairo_line_to(s.cr, x + 0.2 * kMmPerSecond + 1, base);
  cairo_stroke(s.cr);
}

void Trace(const Sheet& s, const LeadPageTrace& t) {
  // The negated test also turns away a rate that is not a number, before the division by it.
  if (t.millivolts.empty() || !(t.rate > 0)) return;
  s.Colour(kBlack);
  cairo_set_line_width(s.cr, 0.25);
  cairo_set_line_join(s.cr, CAIRO_LINE_JOIN_ROUND);
  for (std::size_t i = 0; i < t.millivolts.size(); ++i) {
    // With samples and trace both starting at 10 s and a rate of 250, sample 500 falls at 12 s, 50
    // mm right of leftMm.
    const double x = t.leftMm + (t.samplesFrom + static_cast<double>(i) / t.rate - t.fromSeconds) * kMmPerSecond;
    // The clamp holds a wild sample within 500 mm of the baseline.
    const double y = t.baselineMm - std::clamp(static_cast<double>(t.millivolts[i]), -50.0, 50.0) * kMmPerMillivolt;
    if (i == 0) cairo_move_to(s.cr, x, y);
    else cairo_line_to(s.cr, x, y);
  }
  cairo_stroke(s.cr);
}

void Outline(const Sheet& s, const LeadPage& page, const LeadPageTrace& t) {
  if (!t.ownLead) return;
  // The strip is cut to the part this trace shows: a strip from 12 to 22 s on a trace from 10 to
  // 20 s is outlined from 12 to 20 s, starting 50 mm in and 200 mm wide. Without overlap nothing
  // is drawn.
  const double from = std::max(page.stripStart, t.fromSeconds);
  const double to = std::min(page.stripStart + page.stripSeconds, t.toSeconds);
  if (to <= from) return;
  s.Colour(kOutline);
  cairo_set_line_width(s.cr, 0.4);
  cairo_rectangle(s.cr, t.leftMm + (from - t.fromSeconds) * kMmPerSecond, t.topMm + 1, (to - from) * kMmPerSecond,
                  t.heightMm - 2);
  cairo_stroke(s.cr);
}

// The span includes its start but not its end, so where one trace ends at 12.5 s and the next
// begins there, a beat at 12.5 s is labelled on the second alone.
void Labels(const Sheet& s, const LeadPage& page, const LeadPageTrace& t) {
  for (const LeadPageBeat& b : page.beats)
    if (b.seconds >= t.fromSeconds && b.seconds < t.toSeconds)
      s.Text(t.leftMm + (b.seconds - t.fromSeconds) * kMmPerSecond, t.topMm + 3.5, std::string(1, b.label), 7, true,
             b.label == 'N' ? kBeat : kOtherBeat, 0.5);
}
}  // namespace

void DrawLeadPage(cairo_t* cr, cairo_font_face_t* regular, cairo_font_face_t* bold, const LeadPage& page,
                  const ConfirmedHeader& h) {
  const Sheet s{cr, regular, bold};
  // This must come before the calls to front() below, which need at least one trace.
  if (page.traces.empty()) return;
  // The patient line as on the first page, then what this page shows.
  const auto utf8 = [](const std::string& cp866Text) { return cp866::ToUtf8(cp866Text); };
  // The text and the grid share this left edge, taken from the first trace with room for its
  // pulse; the other traces are expected to start no further left.
  const double left = page.traces.front().leftMm - kPulseRoom;
  s.Text(left, 10, "Учетный номер " + utf8(h.RecordNumber) + "   " + utf8(h.Name) + "   " + utf8(h.Sex) + "   " +
                       utf8(h.Age) + "   " + utf8(h.Date) + " " + utf8(h.Time),
         10, true, kBlack);
  // The names in the page are UTF-8 already and go in as they are, while the header's fields above
  // pass through the CP866 conversion.
  s.Text(left, 15.5,
         "Измеряемое отведение " + page.measuredLead + ", участок " + Seconds(page.stripStart) + " - " +
             Seconds(page.stripStart + page.stripSeconds) + " с (обведен)   Запись " + page.recordName + ", " +
             Seconds(page.windowStart) + " - " + Seconds(page.windowStart + page.windowSeconds) + " с",
         8.5, false, kBlack);
  s.Text(left, 20.5, "Скорость 25 мм/с   Усиление 10 мм/мВ", 8.5, false, kGrey);

  // The grid's box grows to hold every trace, so the rows share one sheet of paper.
  double top = page.traces.front().topMm, bottom = top, right = left;
  for (const LeadPageTrace& t : page.traces) {
    top = std::min(top, t.topMm);
    bottom = std::max(bottom, t.topMm + t.heightMm);
    right = std::max(right, t.leftMm + t.widthMm);
  }
  Grid(s, left, top, right, bottom);
  for (std::size_t i = 0; i < page.traces.size(); ++i) {
    const LeadPageTrace& t = page.traces[i];
    if (t.pulse) Pulse(s, t);
    // A short mark where one lead's 2.5 s gives way to the next.
    else s.Line(t.leftMm, t.baselineMm - 3, t.leftMm, t.baselineMm + 3, 0.3, kBlack);
    Trace(s, t);
    s.Text(t.leftMm + 1, t.topMm + 7.5, t.name, 9, true, kBlack);
    Outline(s, page, t);
    if (page.labelTrace < 0 || page.labelTrace == static_cast<int>(i)) Labels(s, page, t);
  }
}
