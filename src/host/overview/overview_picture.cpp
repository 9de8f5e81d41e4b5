#include "host/overview/overview_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/cp866.h"
#include "platform/fonts.h"

namespace {
// Paper: millimetres a second and a millivolt.
constexpr double kMmPerSecond = 25, kMmPerMillivolt = 10;
constexpr double kWindowSeconds = 10, kCellSeconds = 2.5;
// Where things lie on the panel, in millimetres. The grid is laid from the
// panel's corner, so the traces' starts and baselines fall on 5 mm lines.
constexpr double kTraceMm = kWindowSeconds * kMmPerSecond;
constexpr double kPanelGridTopMm = 10;  // the panel's grid, under its heading

enum Colour : std::uint8_t { kPaper, kMinorGrid, kMajorGrid, kInk, kOutline, kText, kBeat, kOtherBeat };

constexpr std::array<const char*, 12> kStandard = {"I", "II", "III", "AVR", "AVL", "AVF",
                                                   "V1", "V2", "V3", "V4", "V5", "V6"};
constexpr std::array<const char*, 12> kPrinted = {"I", "II", "III", "aVR", "aVL", "aVF",
                                                  "V1", "V2", "V3", "V4", "V5", "V6"};
// The standard page: column by column, the leads of its three rows.
constexpr std::array<std::array<int, 3>, 4> kColumns = {{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}}};
constexpr int kLeadII = 1;

std::string Upper(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '-' && c != '_') out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

double SignalSeconds(const EcgSignal& s) { return s.rate > 0 ? static_cast<double>(s.length) / s.rate : 0; }

struct Canvas {
  Picture& p;
  int ppm;
  int X(double mm) const { return static_cast<int>(std::lround(mm * ppm)); }
  void Dot(int x, int y, std::uint8_t c) {
    if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.index[static_cast<std::size_t>(y) * p.width + x] = c;
  }
  void Column(int x, int y0, int y1, std::uint8_t c) {
    if (y0 > y1) std::swap(y0, y1);
    for (int y = std::max(y0, 0); y <= std::min(y1, p.height - 1); ++y) Dot(x, y, c);
  }
  void Row(int x0, int x1, int y, std::uint8_t c) {
    if (x0 > x1) std::swap(x0, x1);
    for (int x = std::max(x0, 0); x <= std::min(x1, p.width - 1); ++x) Dot(x, y, c);
  }
  // Text in the program's 8 x 8 font, code page 866, scaled up on a fine panel.
  void Text(int x, int y, std::string_view utf8, std::uint8_t c) {
    const int scale = std::max(1, ppm / 2);
    for (std::size_t i = 0; i < utf8.size();) {
      const int code = cp866::FromUnicode(cp866::NextUtf8(utf8, i));
      const auto glyph = kFont8x8[code < 0 ? '?' : code];
      for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx)
          if (glyph[gy] & (0x80 >> gx))
            for (int sy = 0; sy < scale; ++sy)
              for (int sx = 0; sx < scale; ++sx) Dot(x + gx * scale + sx, y + gy * scale + sy, c);
      x += 8 * scale;
    }
  }
  int TextHeight() const { return 8 * std::max(1, ppm / 2); }
};

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", s);
  return buf;
}

void Grid(Canvas& c) {
  const int top = c.X(kPanelGridTopMm), bottom = c.p.height - 1;
  for (int mm = 0; c.X(mm) < c.p.width; ++mm)
    if (mm % 5) c.Column(c.X(mm), top, bottom, kMinorGrid);
  for (int mm = static_cast<int>(kPanelGridTopMm); c.X(mm) <= bottom; ++mm)
    if (mm % 5) c.Row(0, c.p.width - 1, c.X(mm), kMinorGrid);
  for (int mm = 0; c.X(mm) < c.p.width; mm += 5) c.Column(c.X(mm), top, bottom, kMajorGrid);
  for (int mm = static_cast<int>(kPanelGridTopMm); c.X(mm) <= bottom; mm += 5) c.Row(0, c.p.width - 1, c.X(mm), kMajorGrid);
}

// Rows of a given height, their baselines on a 5 mm line with more room
// above them (for the R waves) than below.
void PlaceRow(OverviewTrace& t, double topMm, double heightMm) {
  t.topMm = topMm;
  t.heightMm = heightMm;
  t.baselineMm = std::max(5.0, std::round((topMm + heightMm * 0.62) / 5) * 5);
  if (t.baselineMm >= topMm + heightMm) t.baselineMm = topMm + heightMm / 2;
}

// A 1 mV step held 0.2 s, on the trace's baseline just before it.
void Pulse(Canvas& c, const OverviewTrace& t) {
  const int base = c.X(t.baselineMm), up = base - c.X(kMmPerMillivolt);
  const int x0 = c.X(t.leftMm - 9), x1 = c.X(t.leftMm - 7), x2 = c.X(t.leftMm - 2), x3 = c.X(t.leftMm - 1);
  c.Row(x0, x1, base, kInk);
  c.Column(x1, base, up, kInk);
  c.Row(x1, x2, up, kInk);
  c.Column(x2, up, base, kInk);
  c.Row(x2, x3, base, kInk);
}

bool Trace(Canvas& c, const EcgRecord& record, const OverviewTrace& t, std::string& error) {
  const EcgSignal& s = record.signals[static_cast<std::size_t>(t.signal)];
  const long long first = std::max(0LL, static_cast<long long>(std::floor(t.fromSeconds * s.rate)));
  const long long last = std::min(s.length, static_cast<long long>(std::ceil(t.toSeconds * s.rate)));
  if (last <= first) return true;
  std::vector<double> mv(static_cast<std::size_t>(last - first));
  if (!record.read(t.signal, first, mv, error)) return false;
  // The trace's zero is its median, so a drifting baseline stays on its row.
  std::vector<double> sorted = mv;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
  const double zero = sorted[sorted.size() / 2];
  const int base = c.X(t.baselineMm);
  const double pxPerMv = kMmPerMillivolt * c.ppm, pxPerSecond = kMmPerSecond * c.ppm;
  auto y = [&](double v) {
    if (!std::isfinite(v)) v = zero;
    return static_cast<int>(std::lround(base - std::clamp((v - zero) * pxPerMv, -1e6, 1e6)));
  };
  const int left = c.X(t.leftMm), width = c.X(t.leftMm + t.widthMm) - left;
  int lastY = y(mv[0]);
  for (int x = 0; x < width; ++x) {
    // Every sample of the column, joined to the column before.
    const double from = t.fromSeconds + x / pxPerSecond, to = t.fromSeconds + (x + 1) / pxPerSecond;
    long long a = static_cast<long long>(std::ceil(from * s.rate)) - first;
    long long b = static_cast<long long>(std::ceil(to * s.rate)) - first;
    a = std::clamp(a, 0LL, static_cast<long long>(mv.size()));
    b = std::clamp(b, 0LL, static_cast<long long>(mv.size()));
    if (from * s.rate >= static_cast<double>(last)) break;
    int lo = lastY, hi = lastY;
    for (long long k = a; k < b; ++k) {
      const int v = y(mv[static_cast<std::size_t>(k)]);
      lo = std::min(lo, v), hi = std::max(hi, v);
      lastY = v;
    }
    c.Column(left + x, lo, hi, kInk);
  }
  return true;
}

void Outline(Canvas& c, const RecordStrip& strip, const OverviewTrace& t) {
  if (t.signal != strip.signal) return;
  const double from = std::max(strip.startSeconds, t.fromSeconds);
  const double to = std::min(strip.startSeconds + strip.seconds, t.toSeconds);
  if (to <= from) return;
  const int x0 = c.X(t.leftMm + (from - t.fromSeconds) * kMmPerSecond);
  const int x1 = c.X(t.leftMm + (to - t.fromSeconds) * kMmPerSecond);
  const int y0 = c.X(t.topMm + 1), y1 = c.X(t.topMm + t.heightMm - 1);
  for (int k = 0; k < std::max(1, c.ppm / 2); ++k) {
    c.Row(x0, x1, y0 + k, kOutline);
    c.Row(x0, x1, y1 - k, kOutline);
    c.Column(x0 + k, y0, y1, kOutline);
    c.Column(x1 - k, y0, y1, kOutline);
  }
}

void Labels(Canvas& c, const RecordStrip& strip, const OverviewTrace& t) {
  const int y = c.X(t.topMm + 1);
  const int half = c.TextHeight() / 2;
  for (const BeatLabel& b : BeatsWithin(*strip.beats, t.fromSeconds, t.toSeconds)) {
    const int x = c.X(t.leftMm + (b.seconds - t.fromSeconds) * kMmPerSecond);
    c.Text(x - half, y, std::string(1, b.label), b.label == 'N' ? kBeat : kOtherBeat);
  }
}
}  // namespace

std::string StandardLead(std::string_view label) {
  std::string name = LeadFolderName(label);
  // "DI", "DII", "DIII": the limb leads as some carts spell them.
  if (const std::string u = Upper(label); name.empty() && (u == "DI" || u == "DII" || u == "DIII")) name = u.substr(1);
  for (std::size_t i = 0; i < kStandard.size(); ++i)
    if (name == kStandard[i]) return kPrinted[i];
  return {};
}

OverviewSheet LandscapeSheet(double widthMm, double heightMm) {
  OverviewSheet s;
  s.widthMm = widthMm;
  s.heightMm = heightMm;
  s.leftMm = std::round((widthMm - kTraceMm) / 2 + 5);
  s.headingMm = 25;
  s.rowsMm = std::floor(heightMm - 25 - 10);
  s.rowMm = 40;
  return s;
}

OverviewLayout PlanOverview(const RecordStrip& strip, const OverviewSheet& sheet) {
  const double kLeftMm = sheet.leftMm, kHeadingMm = sheet.headingMm, kRowsMm = sheet.rowsMm, kRowMm = sheet.rowMm;
  const EcgRecord& record = *strip.record;
  OverviewLayout out;
  const double total = SignalSeconds(record.signals[static_cast<std::size_t>(strip.signal)]);
  out.windowSeconds = std::min(kWindowSeconds, total);
  // Ten seconds about the strip, within the record.
  const double latest = std::max(0.0, total - kWindowSeconds);
  const double middle = strip.startSeconds + strip.seconds / 2;
  out.windowStart = std::clamp(middle - kWindowSeconds / 2, 0.0, latest);
  const int count = static_cast<int>(record.signals.size());
  auto name = [&](int signal) {
    std::string standard = StandardLead(record.signals[static_cast<std::size_t>(signal)].label);
    return standard.empty() ? record.signals[static_cast<std::size_t>(signal)].label : standard;
  };
  if (count >= 12) {
    out.twelveLead = true;
    // Each place of the page takes the signal named for it; a record that
    // does not name all twelve fills the places in its own order.
    std::array<int, 12> signalOf{};
    bool named = true;
    for (std::size_t i = 0; i < kPrinted.size(); ++i) {
      signalOf[i] = -1;
      for (int k = 0; k < count && signalOf[i] < 0; ++k)
        if (StandardLead(record.signals[static_cast<std::size_t>(k)].label) == kPrinted[i]) signalOf[i] = k;
      named = named && signalOf[i] >= 0;
    }
    if (!named)
      for (std::size_t i = 0; i < signalOf.size(); ++i) signalOf[i] = static_cast<int>(i);
    // The ten seconds lie so that the strip falls in its own lead's column,
    // where the record is long enough for that.
    for (std::size_t col = 0; col < kColumns.size(); ++col)
      for (int place : kColumns[col])
        if (signalOf[static_cast<std::size_t>(place)] == strip.signal) {
          const double slack = std::max(0.0, kCellSeconds - strip.seconds) / 2;
          out.windowStart = std::clamp(strip.startSeconds - slack - static_cast<double>(col) * kCellSeconds, 0.0, latest);
        }
    // Below the rhythm strip, the measured lead over the same ten seconds
    // where it is not II, so that the strip is outlined on its own lead.
    const bool ownStrip = strip.signal != signalOf[kLeadII];
    const double rowMm = std::min(kRowMm, std::floor(kRowsMm / (ownStrip ? 5 : 4)));
    for (std::size_t col = 0; col < kColumns.size(); ++col)
      for (std::size_t row = 0; row < 3; ++row) {
        OverviewTrace t;
        t.signal = signalOf[static_cast<std::size_t>(kColumns[col][row])];
        t.name = name(t.signal);
        t.fromSeconds = out.windowStart + static_cast<double>(col) * kCellSeconds;
        t.toSeconds = t.fromSeconds + kCellSeconds;
        t.leftMm = kLeftMm + static_cast<double>(col) * kCellSeconds * kMmPerSecond;
        t.widthMm = kCellSeconds * kMmPerSecond;
        PlaceRow(t, kHeadingMm + static_cast<double>(row) * rowMm, rowMm);
        t.pulse = col == 0;
        out.traces.push_back(t);
      }
    OverviewTrace rhythm;
    rhythm.signal = signalOf[kLeadII];
    rhythm.name = name(rhythm.signal);
    rhythm.fromSeconds = out.windowStart;
    rhythm.toSeconds = out.windowStart + kWindowSeconds;
    rhythm.leftMm = kLeftMm;
    rhythm.widthMm = kTraceMm;
    PlaceRow(rhythm, kHeadingMm + 3 * rowMm, rowMm);
    rhythm.pulse = true;
    out.labelTrace = static_cast<int>(out.traces.size());
    out.traces.push_back(rhythm);
    if (ownStrip) {
      OverviewTrace own = rhythm;
      own.signal = strip.signal;
      own.name = name(strip.signal);
      PlaceRow(own, kHeadingMm + 4 * rowMm, rowMm);
      out.traces.push_back(own);
    }
    return out;
  }
  const double rowMm = std::min(kRowMm, std::floor(kRowsMm / std::max(count, 1)));
  for (int k = 0; k < count; ++k) {
    OverviewTrace t;
    t.signal = k;
    t.name = name(k);
    t.fromSeconds = out.windowStart;
    t.toSeconds = out.windowStart + kWindowSeconds;
    t.leftMm = kLeftMm;
    t.widthMm = kTraceMm;
    PlaceRow(t, kHeadingMm + k * rowMm, rowMm);
    t.pulse = true;
    out.traces.push_back(t);
  }
  return out;
}

bool DrawOverview(const RecordStrip& strip, int pixelsPerMm, Picture& out, std::string& error) {
  const int ppm = std::max(1, pixelsPerMm);
  out.width = static_cast<int>(std::lround(kOverviewWidthMm * ppm));
  out.height = static_cast<int>(std::lround(kOverviewHeightMm * ppm));
  out.index.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), kPaper);
  out.palette = {};
  out.palette[kPaper] = {255, 255, 255};
  out.palette[kMinorGrid] = {250, 214, 214};
  out.palette[kMajorGrid] = {232, 150, 150};
  out.palette[kInk] = {0, 0, 0};
  out.palette[kOutline] = {0, 80, 220};
  out.palette[kText] = {40, 40, 40};
  out.palette[kBeat] = {0, 120, 60};
  out.palette[kOtherBeat] = {200, 0, 0};
  out.dpiX = out.dpiY = 0;
  out.pixelsPerMetre = ppm * 1000;
  Canvas c{out, ppm};
  Grid(c);

  const OverviewLayout layout = PlanOverview(strip);
  const EcgRecord& record = *strip.record;
  const std::string measured = layout.traces.empty() ? "" : [&] {
    for (const OverviewTrace& t : layout.traces)
      if (t.signal == strip.signal) return t.name;
    return record.signals[static_cast<std::size_t>(strip.signal)].label;
  }();
  const int line = c.TextHeight() + c.X(1);
  c.Text(c.X(2), c.X(1), strip.fileName + "   measured: " + measured + " " + Seconds(strip.startSeconds) + "-" +
                             Seconds(strip.startSeconds + strip.seconds) + " s",
         kText);
  c.Text(c.X(2), c.X(1) + line,
         "25 mm/s  10 mm/mV   shown: " + Seconds(layout.windowStart) + "-" +
             Seconds(layout.windowStart + layout.windowSeconds) + " s",
         kText);

  bool ok = true;
  for (std::size_t i = 0; i < layout.traces.size(); ++i) {
    const OverviewTrace& t = layout.traces[i];
    if (t.pulse) Pulse(c, t);
    // A short mark where one lead's 2.5 s gives way to the next.
    if (!t.pulse) c.Column(c.X(t.leftMm), c.X(t.baselineMm - 3), c.X(t.baselineMm + 3), kInk);
    if (ok && !Trace(c, record, t, error)) ok = false;
    c.Text(c.X(t.leftMm + 1), c.X(t.topMm + 5.5), t.name, kText);
    Outline(c, strip, t);
    if (!layout.twelveLead || layout.labelTrace == static_cast<int>(i)) Labels(c, strip, t);
  }
  return ok;
}

bool MakeLeadPage(const RecordStrip& strip, double pageWidthMm, double pageHeightMm, std::shared_ptr<const LeadPage>& out,
                  std::string& error) {
  out = nullptr;
  const EcgRecord& record = *strip.record;
  if (record.signals.size() < 2) return true;
  const OverviewLayout layout = PlanOverview(strip, LandscapeSheet(pageWidthMm, pageHeightMm));
  auto page = std::make_shared<LeadPage>();
  page->widthMm = pageWidthMm;
  page->heightMm = pageHeightMm;
  page->twelveLead = layout.twelveLead;
  page->recordName = strip.fileName;
  page->stripStart = strip.startSeconds;
  page->stripSeconds = strip.seconds;
  page->windowStart = layout.windowStart;
  page->windowSeconds = layout.windowSeconds;
  page->labelTrace = layout.labelTrace;
  page->measuredLead = record.signals[static_cast<std::size_t>(strip.signal)].label;
  for (const OverviewTrace& t : layout.traces) {
    if (t.signal == strip.signal) page->measuredLead = t.name;
    LeadPageTrace lt;
    lt.name = t.name;
    lt.fromSeconds = t.fromSeconds;
    lt.toSeconds = t.toSeconds;
    lt.leftMm = t.leftMm, lt.topMm = t.topMm, lt.widthMm = t.widthMm, lt.heightMm = t.heightMm;
    lt.baselineMm = t.baselineMm;
    lt.pulse = t.pulse;
    lt.ownLead = t.signal == strip.signal;
    const EcgSignal& s = record.signals[static_cast<std::size_t>(t.signal)];
    lt.rate = s.rate;
    const long long first = std::max(0LL, static_cast<long long>(std::ceil(t.fromSeconds * s.rate)));
    const long long last = std::min(s.length, static_cast<long long>(std::ceil(t.toSeconds * s.rate)));
    if (last > first) {
      std::vector<double> mv(static_cast<std::size_t>(last - first));
      if (!record.read(t.signal, first, mv, error)) return false;
      // The trace's zero is its median, as on the panel.
      std::vector<double> sorted = mv;
      std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
      const double zero = sorted[sorted.size() / 2];
      for (double v : mv) lt.millivolts.push_back(static_cast<float>(std::isfinite(v) ? v - zero : 0.0));
      lt.samplesFrom = static_cast<double>(first) / s.rate;
    }
    page->traces.push_back(std::move(lt));
  }
  for (const BeatLabel& b : BeatsWithin(*strip.beats, layout.windowStart, layout.windowStart + layout.windowSeconds))
    page->beats.push_back({b.seconds, b.label});
  out = std::move(page);
  return true;
}

std::shared_ptr<const LeadPage> LeadPageOf(const RecordStrip* strip, PaperSize sheet, const char* program) {
  if (!strip) return nullptr;
  std::shared_ptr<const LeadPage> page;
  if (std::string error; !MakeLeadPage(*strip, sheet.widthMm, sheet.heightMm, page, error)) {
    std::fprintf(stderr, "%s: %s: %s\n", program, strip->fileName.c_str(), error.c_str());
    return nullptr;
  }
  return page;
}
