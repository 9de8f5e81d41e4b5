/*
 * Draws the page of leads from positions already planned in millimetres, so only seconds and
 * millivolts are scaled here. DrawLeadPage writes the three heading lines, rules one grid under
 * the whole block of traces, then goes through the traces in order, drawing for each its pulse or
 * divider, curve, name, strip outline and beat labels. The grid has to come first, as later
 * strokes lie over earlier ones.
 */
#include "host/pdf/layout_lead_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/cp866.h"

namespace {
constexpr double kMmPerSecond = 25, kMmPerMillivolt = 10;
constexpr double kPulseRoom = 10;  // mm before a row's trace, for its pulse

constexpr Rgb kOutline{0, 0.3, 0.8}, kBeat{0, 0.45, 0.2}, kOtherBeat{0.8, 0, 0};

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", s);
  return buf;
}

// A 1 mV step held 0.2 s on the row's baseline, before its trace.
void Pulse(const Page& s, const LeadPageTrace& t) {
  // With the trace at 20 mm, the line starts at 11, rises at 13, falls at 18 (0.2 s is 5 mm) and
  // ends at 19, inside kPulseRoom.
  s.Pulse(t.leftMm - 7, t.baselineMm, kMmPerMillivolt, 0.2 * kMmPerSecond, 2, 1);
}

void Trace(const Page& s, const LeadPageTrace& t) {
  // The rate divides below; the negated test turns away NaN as well as zero and negative rates.
  if (t.millivolts.empty() || !(t.rate > 0)) return;
  s.Colour(kBlack);
  s.d.LineWidth(0.25);
  s.d.RoundJoins(true);
  for (std::size_t i = 0; i < t.millivolts.size(); ++i) {
    // The first sample may lie off the trace's start, hence samplesFrom: at 500 samples a second,
    // sample 250 stands 12.5 mm after the first.
    const double x = t.leftMm + (t.samplesFrom + static_cast<double>(i) / t.rate - t.fromSeconds) * kMmPerSecond;
    // Subtracted because y grows down the page; the clamp holds a wild sample to 500 mm from the
    // baseline.
    const double y = t.baselineMm - std::clamp(static_cast<double>(t.millivolts[i]), -50.0, 50.0) * kMmPerMillivolt;
    if (i == 0) s.d.MoveTo(x, y);
    else s.d.LineTo(x, y);
  }
  s.d.Stroke();
}

void Outline(const Page& s, const LeadPage& page, const LeadPageTrace& t) {
  if (!t.ownLead) return;
  // The strip is cut to this trace's seconds: a strip of 4 to 6 s on a trace of 2.5 to 5 s gives a
  // box 37.5 mm in and 25 mm wide.
  const double from = std::max(page.stripStart, t.fromSeconds);
  const double to = std::min(page.stripStart + page.stripSeconds, t.toSeconds);
  if (to <= from) return;
  s.Colour(kOutline);
  s.d.LineWidth(0.4);
  s.Box(t.leftMm + (from - t.fromSeconds) * kMmPerSecond, t.topMm + 1, (to - from) * kMmPerSecond, t.heightMm - 2);
}

void Labels(const Page& s, const LeadPage& page, const LeadPageTrace& t) {
  // The end second is excluded, so a beat exactly where one trace ends and the next begins is
  // labelled only on the later one.
  for (const LeadPageBeat& b : page.beats)
    if (b.seconds >= t.fromSeconds && b.seconds < t.toSeconds)
      s.Text(t.leftMm + (b.seconds - t.fromSeconds) * kMmPerSecond, t.topMm + 3.5, std::string(1, b.label), 7, true,
             b.label == 'N' ? kBeat : kOtherBeat, 0.5);
}
}  // namespace

void DrawLeadPage(const Page& s, const LeadPage& page, const ConfirmedHeader& h) {
  if (page.traces.empty()) return;
  // The patient line as on the first page, then what this page shows.
  const auto utf8 = [](const std::string& cp866Text) { return cp866::ToUtf8(cp866Text); };
  // The first trace sets the left edge of both headings and grid.
  const double left = page.traces.front().leftMm - kPulseRoom;
  s.Text(left, 10, "Учетный номер " + utf8(h.RecordNumber) + "   " + utf8(h.Name) + "   " + utf8(h.Sex) + "   " +
                       utf8(h.Age) + "   " + utf8(h.Date) + " " + utf8(h.Time),
         10, true, kBlack);
  s.Text(left, 15.5,
         "Измеряемое отведение " + page.measuredLead + ", участок " + Seconds(page.stripStart) + " - " +
             Seconds(page.stripStart + page.stripSeconds) + " с (обведен)   Запись " + page.recordName + ", " +
             Seconds(page.windowStart) + " - " + Seconds(page.windowStart + page.windowSeconds) + " с",
         8.5, false, kBlack);
  s.Text(left, 20.5, "Скорость 25 мм/с   Усиление 10 мм/мВ", 8.5, false, kGrey);

  double top = page.traces.front().topMm, bottom = top, right = left;
  for (const LeadPageTrace& t : page.traces) {
    top = std::min(top, t.topMm);
    bottom = std::max(bottom, t.topMm + t.heightMm);
    right = std::max(right, t.leftMm + t.widthMm);
  }
  DrawMillimetreGrid(s, left, top, right, bottom);
  for (std::size_t i = 0; i < page.traces.size(); ++i) {
    const LeadPageTrace& t = page.traces[i];
    if (t.pulse) Pulse(s, t);
    // A short mark where one lead's 2.5 s gives way to the next.
    else s.Line(t.leftMm, t.baselineMm - 3, t.leftMm, t.baselineMm + 3, 0.3, kBlack);
    Trace(s, t);
    s.Text(t.leftMm + 1, t.topMm + 7.5, t.name, 9, true, kBlack);
    Outline(s, page, t);
    // A negative labelTrace puts the labels on every trace, each with the beats of its own
    // seconds.
    if (page.labelTrace < 0 || page.labelTrace == static_cast<int>(i)) Labels(s, page, t);
  }
}
