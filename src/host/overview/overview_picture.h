// The overview of a record beside the screen: the record's leads around the
// open strip as ECG paper shows them, at 25 mm/s and 10 mm/mV on a 1 mm /
// 5 mm grid, with a 1 mV calibration pulse before each row. A record of 12
// or more leads is laid out as the standard 12-lead page (4 columns of 2.5 s
// by 3 rows, and a 10 s rhythm strip of II below, and below that the
// measured lead over the same 10 s where it is not II); one of fewer leads
// shows each lead over 10 s, one above the other. The open strip's span is
// outlined on its own lead and the record's beat labels are marked.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/pdf/lead_page.h"
#include "host/pdf/pdf_report.h"
#include "host/picture/picture.h"
#include "host/records/record_strip.h"

// The panel's size on paper, in millimetres: beside the 640 x 480 screen at
// two pixels a millimetre it is as high as the screen.
inline constexpr double kOverviewWidthMm = 270, kOverviewHeightMm = 240;
// The panel's own resolution, as the headless runner and the page show it.
inline constexpr int kOverviewPixelsPerMm = 2;
// The panel in a box as high as the screen's picture beside it, as the
// window and the page show it: 9:8 (270 x 240 mm), drawn at the whole
// pixels a millimetre the box holds, so that the grid stays sharp, then
// scaled evenly the rest of the way as the picture is; in a box too small
// for two, drawn at two and scaled down, as at one its texts would not fit.
inline int OverviewBoxWidth(int height) { return height * 9 / 8; }
inline int OverviewPixelsPerMmFor(int height) {
  const int whole = height / static_cast<int>(kOverviewHeightMm);
  return whole > kOverviewPixelsPerMm ? whole : kOverviewPixelsPerMm;
}

// One trace on the panel: which signal, over which seconds of the record,
// where on paper (millimetres from the panel's top left: the trace's area,
// and baselineMm, its zero).
struct OverviewTrace {
  int signal = 0;
  std::string name;  // the lead's name as printed
  double fromSeconds = 0, toSeconds = 0;
  double leftMm = 0, topMm = 0, widthMm = 0, heightMm = 0, baselineMm = 0;
  bool pulse = false;  // a calibration pulse stands before it
};

struct OverviewLayout {
  bool twelveLead = false;
  double windowStart = 0, windowSeconds = 0;  // the stretch of the record shown
  std::vector<OverviewTrace> traces;
  int labelTrace = -1;  // the 12-lead page's trace that carries the beat labels
};

// A sheet the layout is made for, in millimetres: its size, where the
// traces start (the calibration pulses stand in the 10 mm before), where
// the first row begins under the heading, how much height the rows share
// and the tallest a row may be.
struct OverviewSheet {
  double widthMm = kOverviewWidthMm, heightMm = kOverviewHeightMm;
  double leftMm = 10, headingMm = 15, rowsMm = 220, rowMm = 55;
};
// The PDF's landscape page of leads, on A4 or Letter.
OverviewSheet LandscapeSheet(double widthMm, double heightMm);

// Where everything goes, from the record's signals and the strip alone.
OverviewLayout PlanOverview(const RecordStrip& strip, const OverviewSheet& sheet = {});
// The panel at pixelsPerMm (1 or more). False with a reason when the record
// cannot be read; the picture then holds the grid and the texts alone.
bool DrawOverview(const RecordStrip& strip, int pixelsPerMm, Picture& out, std::string& error);
// The standard name of a lead from the many ways records label it ("II",
// "MLII" is not II, "Lead II", "MDC_ECG_LEAD_II", "DII"): "I" ... "V6", or
// empty for a label that names none of the twelve.
std::string StandardLead(std::string_view label);

// The PDF report's page of leads for a strip of a record with more than one
// lead, its samples read; nullptr for a record of one lead. False with a
// reason when the record cannot be read.
bool MakeLeadPage(const RecordStrip& strip, double pageWidthMm, double pageHeightMm, std::shared_ptr<const LeadPage>& out,
                  std::string& error);
// The same for a front-end: nullptr for no strip; a record that cannot be
// read is said on standard error under program's name, and the report goes
// without the page.
std::shared_ptr<const LeadPage> LeadPageOf(const RecordStrip* strip, PaperSize sheet, const char* program);
