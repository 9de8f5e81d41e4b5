// The two measuring cursors: what each key does, the wrap at the right end,
// abandoning with Esc, and the screen left exactly as it was.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "graphics_checks.h"
#include "measure/amplitude_measure.h"
#include "measure/analysis_screens.h"
#include "measure/interval_measure.h"
#include "platform/cp866.h"
#include "platform/graphics.h"
#include "test_host.h"

namespace {
constexpr int kWhite = 15;

// Keys as one text: "<" is the Left arrow, "v" the Down arrow, "e" Esc,
// "_" a Space; everything else is typed as itself.
void Keys(TestHost& host, std::string_view keys) {
  for (char c : keys) {
    if (c == '<') host.Extended(75);
    else if (c == 'v') host.Extended(80);
    else if (c == 'e') host.Press(27);
    else host.Press(c == '_' ? ' ' : static_cast<std::uint8_t>(c));
  }
}
std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n), '_'); }

struct CursorFixture {
  TestPc t;
  Measurement m;
  explicit CursorFixture(bool amplitude = false, std::int16_t level = 100) {
    m.trace.s.fill(level);
    m.trace.s[297] = 60;
    OpenAnalysisGraphics(t.pc, m);
    if (amplitude)
      DrawAmplitudeScreen(t.pc, m);
    else
      DrawIntervalScreen(t.pc, m);
  }
  std::int16_t Interval(std::string_view keys) {
    Keys(t.host, keys);
    std::int16_t result = -999;
    MeasureInterval(t.pc, m.trace, result, m.GoOn);
    return result;
  }
  std::int16_t Amplitude(std::string_view keys) {
    Keys(t.host, keys);
    std::int16_t result = -999;
    MeasureAmplitude(t.pc, m.trace, result, m.GoOn);
    return result;
  }
};

struct KeysCase {
  const char* name;
  std::string keys;
  std::int16_t result;
};

TEST(MeasureInterval, KeysGiveLengths) {
  const KeysCase cases[] = {
      {"P at once", "P", 0},
      {"p after a start", "_N__p", 0},
      {"Down arrow skips like P", "_N_v", 0},
      {"N, one Space, K", "_N_K", 2},
      {"K right after N is ignored", "_NK_K", 2},
      {"K before any N is ignored", "_K_N__K", 4},
      {"a second N is ignored", "_N_N_K", 4},
      {"capital N before the first Space is ignored", "N_N_K", 2},
      {"small n before the first Space starts at column 0", "n_k", 30},
      {"the Left arrow acts as K", "_N__<", 4},
      {"other keys mean nothing", "_Nxz_\rK", 2},
      // The Space that draws the cursor at 578 wraps; capital K waits for
      // the next Space, small k takes the last column, 578.
      {"k right after the wrap", "n" + Spaces(275) + "k", 578},
      {"K right after the wrap waits", "n" + Spaces(275) + "K_K", 30},
      {"an end left of the start after a wrap", Spaces(200) + "N" + Spaces(75 + 36) + "K", 100 - 428},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(c.name);
    CursorFixture f;
    EXPECT_EQ(f.Interval(c.keys), c.result);
    EXPECT_TRUE(f.m.GoOn);
    EXPECT_TRUE(f.t.host.keys.empty());
    EXPECT_TRUE(f.t.pc.graphics.open);
  }
}

TEST(MeasureInterval, EscBeforeTheEndAbandonsAndClosesTheGraphics) {
  for (const char* keys : {"e", "_N_e", "_Ne", "n_e", "_K_e"}) {
    SCOPED_TRACE(keys);
    CursorFixture f;
    f.Interval(keys);
    EXPECT_FALSE(f.m.GoOn);
    EXPECT_FALSE(f.t.pc.graphics.open);
  }
}

TEST(MeasureInterval, CursorAndMarksLeaveTheScreenAsItWas) {
  CursorFixture f;
  const auto before = f.t.pc.display.pixels;
  // Over the trace: a cursor at 30, the start mark at 31, the end at 35.
  EXPECT_EQ(f.Interval("__N___K"), 6);
  EXPECT_TRUE(f.t.pc.display.pixels == before);

  // Skipping leaves the cursor and the start mark on the trace: the cursor
  // over sample 8 at column 36, rows 240-260, the start mark in column 33.
  CursorFixture g;
  g.Interval("___N__p");
  for (int y = 240; y <= 260; ++y) {
    EXPECT_EQ(GetPixel(g.t.pc, 38, y), kWhite) << y;
    EXPECT_EQ(GetPixel(g.t.pc, 33, y), kWhite) << y;
  }
  EXPECT_NE(GetPixel(g.t.pc, 36, 239), kWhite);

  // A wrap erases the cursor at once; the whole walk leaves nothing behind.
  CursorFixture w;
  const auto plain = w.t.pc.display.pixels;
  w.Interval("n" + Spaces(280) + "__K");
  EXPECT_TRUE(w.t.pc.display.pixels == plain);
}

TEST(MeasureInterval, BuffersComeFromTheProgramsMemory) {
  CursorFixture f;
  const std::size_t before = MemAvail(f.t.pc);
  f.Interval("_N_K");
  EXPECT_EQ(MemAvail(f.t.pc), before);
  TestPc small(200);  // room for two of the three 90-byte images
  Measurement m;
  small.host.Press(' ');
  std::int16_t result = 0;
  try {
    MeasureInterval(small.pc, m.trace, result, m.GoOn);
    FAIL() << "no stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 203);
  }
}

TEST(MeasureIntervals, StoresConvertsAndShowsEachValueThenThePulse) {
  CursorFixture f;
  // P-Q 2 pixels, QRS skipped, Q-T negative, R-R 276 pixels.
  Keys(f.t.host, "_N_K");
  Keys(f.t.host, "P");
  Keys(f.t.host, Spaces(260) + "N" + Spaces(15 + 10) + "K");
  Keys(f.t.host, "_N" + Spaces(138) + "K");
  MeasureIntervals(f.t.pc, f.m);
  ASSERT_TRUE(f.m.GoOn);
  const MeasuredValues& v = f.m.values;
  EXPECT_EQ(v.DurationPixels, (std::array<std::int16_t, 4>{2, 0, 48 - 548, 276}));
  EXPECT_DOUBLE_EQ(v.DurationSeconds[0], 2 / 345.0 + 0.001);
  EXPECT_EQ(v.DurationText, (std::array<std::string, 4>{"0.01", "0.00", "-1.45", "0.80"}));
  EXPECT_EQ(v.PulseText, " 75");
  const char* shown[] = {"0.01 сек.", "0.00 сек.", "-1.45 сек.", "0.80 сек."};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(TextShown(f.t.pc, 551, 73 + 20 * i, cp866::FromUtf8(shown[i]), kWhite));
}

TEST(MeasureIntervals, EscInTheThirdLeavesTheRestUnset) {
  CursorFixture f;
  for (auto& t : f.m.values.DurationText) t = "0";
  f.m.values.PulseText = "0";
  Keys(f.t.host, "P_N_Ke");
  MeasureIntervals(f.t.pc, f.m);
  EXPECT_FALSE(f.m.GoOn);
  EXPECT_EQ(f.m.values.DurationText, (std::array<std::string, 4>{"0.00", "0.01", "0", "0"}));
  EXPECT_EQ(f.m.values.PulseText, "0");
}

TEST(MeasureAmplitude, KeysGiveLevelDifferences) {
  const KeysCase cases[] = {
      {"P at once", "P", 0},
      {"the Down arrow records the wave as absent", "_N_v", 0},
      {"N, Space, K over a flat trace", "_N_K", 0},
      {"K right after N is ignored", "_NK_p", 0},
      {"small and capital letters at any time", "n_k", 100},  // isoline at level 0
      {"the Left arrow acts as K", "n_<", 100},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(c.name);
    CursorFixture f(true);
    EXPECT_EQ(f.Amplitude(c.keys), c.result);
    EXPECT_TRUE(f.m.GoOn);
    EXPECT_TRUE(f.t.host.keys.empty());
  }
}

TEST(MeasureAmplitude, WavesAboveAndBelowTheIsolineAndTheWrap) {
  // Sample 5 at level 100, sample 8 at 70 (30 rows higher), 9 at 130.
  CursorFixture f(true);
  f.m.trace.s[8] = 70;
  f.m.trace.s[9] = 130;
  EXPECT_EQ(f.Amplitude("_N___K"), -30);  // cursor on samples 5, then 6, 7, 8
  EXPECT_EQ(f.Amplitude("_N____K"), 30);
  // After a wrap (the 270th Space) the cursor comes back over sample 5.
  CursorFixture w(true);
  w.m.trace.s[5] = 50;
  EXPECT_EQ(w.Amplitude("__N" + Spaces(268) + "_K"), 50 - 100);
  // The isoline mark of an N before the first Space reaches left of the
  // screen (columns -20 to 0 of row 149) and is taken without harm.
  CursorFixture g(true);
  const auto plain = g.t.pc.display.pixels;
  EXPECT_EQ(g.Amplitude("N__K"), 100);
  EXPECT_EQ(GetPixel(g.t.pc, 0, 149), kWhite);  // the part on the screen stays: its put-back crosses the edge
  g.t.pc.display.pixels[149 * kGraphWidth] = plain[149 * kGraphWidth];
  EXPECT_TRUE(g.t.pc.display.pixels == plain);
}

TEST(MeasureAmplitude, EscBeforeTheMaximumAbandons) {
  CursorFixture f(true);
  f.Amplitude("_N_e");
  EXPECT_FALSE(f.m.GoOn);
  EXPECT_FALSE(f.t.pc.graphics.open);
}

TEST(MeasureAmplitudes, MillivoltsAndTextsAndNoValueWithoutAScale) {
  CursorFixture f(true);
  f.m.trace.s[8] = 70;
  f.m.trace.s[9] = 130;
  Keys(f.t.host, "_N___K");   // P: 30 rows up
  Keys(f.t.host, "_N____K");  // Q: 30 rows down
  Keys(f.t.host, "PPP");
  MeasureAmplitudes(f.t.pc, f.m);
  const MeasuredValues& v = f.m.values;
  EXPECT_EQ(v.AmplitudeDelta, (std::array<std::int16_t, 5>{30, -30, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(v.AmplitudeMillivolts[0], 0.501);
  EXPECT_EQ(v.AmplitudeText, (std::array<std::string, 5>{"0.50", "-0.50", "0.00", "0.00", "0.00"}));
  EXPECT_TRUE(TextShown(f.t.pc, 551, 73, "0.50 mV.", kWhite));
  EXPECT_TRUE(TextShown(f.t.pc, 551, 153, "0.00 mV.", kWhite));

  // A trace whose scale is 0 has no millivolts: the analysis goes on and
  // says so.
  CursorFixture z(true);
  z.m.trace.s[297] = 0;
  OpenAnalysisGraphics(z.t.pc, z.m);
  DrawAmplitudeScreen(z.t.pc, z.m);
  Keys(z.t.host, "n_kPPPP");
  MeasureAmplitudes(z.t.pc, z.m);
  EXPECT_TRUE(z.m.GoOn);
  for (const auto& text : z.m.values.AmplitudeText) EXPECT_EQ(text, "н/д"_cp);
  EXPECT_TRUE(TextShown(z.t.pc, 551, 73, "н/д"_cp, kWhite));
  EXPECT_FALSE(TextShown(z.t.pc, 551 + 8 * 4, 73, "mV.", kWhite));
}
}  // namespace
