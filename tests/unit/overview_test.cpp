// The overview panel: the standard 12-lead layout found from the leads'
// names however a record spells them, and the panel's paper scale (25 mm/s,
// 10 mm/mV, a 1 mV pulse 10 mm high) read back from its pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "formats/memory_record.h"
#include "host/overview/overview_picture.h"

namespace {
constexpr int kInk = 3, kOutline = 4;

// Ten seconds at 500 Hz of every named lead: flat, but for a 1 mV step held
// from 1.0 s to 1.2 s.
std::shared_ptr<const RecordStrip> Strip(std::vector<std::string> labels, int signal, double start) {
  auto samples = std::make_shared<SignalSamples>();
  std::vector<EcgSignal> signals;
  for (const std::string& l : labels) {
    signals.push_back({l, 500, 5000, "mV"});
    std::vector<float> s(5000, 0.0f);
    for (int i = 500; i < 600; ++i) s[static_cast<std::size_t>(i)] = 1.0f;
    samples->push_back(std::move(s));
  }
  auto strip = std::make_shared<RecordStrip>();
  strip->record = std::make_shared<EcgRecord>(MemoryRecord("/x/ecg.xml", signals, {}, samples));
  strip->fileName = "ecg.xml";
  strip->signal = signal;
  strip->startSeconds = start;
  strip->seconds = 296 / 172.5;
  strip->beats = std::make_shared<std::vector<BeatLabel>>(std::vector<BeatLabel>{{1.0, 'N'}, {6.0, 'V'}});
  return strip;
}

// The rows of ink in one column of the picture.
std::vector<int> InkRows(const Picture& p, int x, int y0, int y1) {
  std::vector<int> rows;
  for (int y = y0; y < y1; ++y)
    if (p.index[static_cast<std::size_t>(y * p.width + x)] == kInk) rows.push_back(y);
  return rows;
}
}  // namespace

TEST(Overview, LeadNamesAsRecordsSpellThem) {
  const struct {
    const char* label;
    const char* lead;
  } cases[] = {{"II", "II"},   {"Lead aVR", "aVR"}, {"MDC_ECG_LEAD_V1", "V1"}, {"DIII", "III"},
               {"avl", "aVL"}, {"V 6", "V6"},       {"MLII", ""},              {"ECG", ""}};
  for (const auto& c : cases) EXPECT_EQ(StandardLead(c.label), c.lead) << c.label;
}

TEST(Overview, TwelveLeadsTakeTheStandardPlacesAndARhythmStripOfII) {
  // The record's own order is not the page's.
  const std::vector<std::string> labels = {"V1", "V2", "V3", "V4", "V5", "V6",
                                           "Lead I", "Lead II", "Lead III", "aVR", "aVL", "aVF"};
  const auto strip = Strip(labels, 8, 3.0);  // III, from 3 s
  const OverviewLayout plan = PlanOverview(*strip);
  ASSERT_TRUE(plan.twelveLead);
  ASSERT_EQ(plan.traces.size(), 14u);
  const char* const page[] = {"I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6", "II", "III"};
  for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(plan.traces[i].name, page[i]) << i;
  // Measuring II, the rhythm strip is the measured lead's own.
  EXPECT_EQ(PlanOverview(*Strip(labels, 7, 3.0)).traces.size(), 13u);
  EXPECT_EQ(plan.traces[1].signal, 7);
  EXPECT_EQ(plan.traces[12].signal, 7);
  EXPECT_DOUBLE_EQ(plan.traces[3].fromSeconds, 2.5);  // aVR's column
  EXPECT_DOUBLE_EQ(plan.traces[12].toSeconds - plan.traces[12].fromSeconds, 10.0);

  Picture p;
  std::string error;
  ASSERT_TRUE(DrawOverview(*strip, kOverviewPixelsPerMm, p, error)) << error;
  EXPECT_EQ(p.width, 540);
  EXPECT_EQ(p.height, 480);
  EXPECT_EQ(p.pixelsPerMetre, 2000);
  // The rhythm strip: its pulse and the 1 mV step both stand 10 mm (20 px)
  // high, and the step is 0.2 s (5 mm, 10 px) long, 1 s (25 mm) from its start.
  const OverviewTrace& rhythm = plan.traces[12];
  const int top = static_cast<int>(rhythm.topMm * 2), bottom = static_cast<int>((rhythm.topMm + rhythm.heightMm) * 2);
  const int left = static_cast<int>(rhythm.leftMm * 2);
  const auto pulse = InkRows(p, left - 14, top, bottom);  // the pulse's rising edge, 7 mm before the trace
  ASSERT_FALSE(pulse.empty());
  EXPECT_EQ(pulse.back() - pulse.front(), 20);
  const auto rise = InkRows(p, left + 50, top, bottom);
  ASSERT_FALSE(rise.empty());
  EXPECT_EQ(rise.back() - rise.front(), 20);
  EXPECT_EQ(InkRows(p, left + 55, top, bottom), std::vector<int>{rise.front()});
  EXPECT_EQ(InkRows(p, left + 45, top, bottom), std::vector<int>{rise.back()});

  // The strip's span, 3 s to 4.72 s, is outlined on III's 10 s row alone:
  // the record's 10 s leave III's cell at 0-2.5 s.
  const OverviewTrace& own = plan.traces[13];
  int outlined = 0, elsewhere = 0, leftEdge = p.width, rightEdge = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.index[static_cast<std::size_t>(y * p.width + x)] == kOutline) {
        const bool inside = y >= own.topMm * 2 && y <= (own.topMm + own.heightMm) * 2;
        ++(inside ? outlined : elsewhere);
        if (inside) leftEdge = std::min(leftEdge, x), rightEdge = std::max(rightEdge, x);
      }
  EXPECT_GT(outlined, 0);
  EXPECT_EQ(elsewhere, 0);
  EXPECT_EQ(leftEdge, left + 150);  // 3 s at 50 px a second
  EXPECT_EQ(rightEdge, left + static_cast<int>(std::lround((3 + 296 / 172.5) * 50)));
}

TEST(Overview, FewerLeadsStackOverTenSecondsAboutTheStrip) {
  const auto strip = Strip({"MLII", "V5"}, 1, 8.0);
  const OverviewLayout plan = PlanOverview(*strip);
  EXPECT_FALSE(plan.twelveLead);
  ASSERT_EQ(plan.traces.size(), 2u);
  EXPECT_EQ(plan.traces[0].name, "MLII");
  EXPECT_EQ(plan.traces[1].name, "V5");
  // The record is 10 s long: all of it is shown, whatever the strip.
  EXPECT_DOUBLE_EQ(plan.windowStart, 0.0);
  EXPECT_LT(plan.traces[0].topMm + plan.traces[0].heightMm, plan.traces[1].topMm + 1);
}
