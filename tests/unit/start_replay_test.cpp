// The replay: whole passes paced by the delay, the key looked at only after
// a pass and the clearing, and what it leaves on the screen and keyboard.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "cardiogram_drive.h"
#include "platform/text_console.h"

#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "shell/start_replay.h"
#include "test_host.h"
#include "textui/menu_select.h"
#include "shell/workstation.h"

namespace {

constexpr int kRed = 4, kGrey = 7, kDarkGrey = 8, kWhite = 15, kDarkBlue = 1;
constexpr std::uint64_t kPassMs = 2960;

// Keys that become available at given moments of the virtual clock, and a
// copy of the pixel plane as shown at one chosen moment.
class TimedKeyHost : public TestHost {
 public:
  struct Timed {
    std::uint64_t atMs;
    KeyEvent key;
  };
  std::vector<Timed> timed;
  int delays = 0;
  std::optional<std::uint64_t> captureAtMs;
  std::optional<Display> captured;
  int presentsDuringFirstPass = 0;

  std::optional<KeyEvent> PollKey() override {
    if (!timed.empty() && timed.front().atMs <= elapsedMs) {
      KeyEvent k = timed.front().key;
      timed.erase(timed.begin());
      return k;
    }
    return TestHost::PollKey();
  }
  int WaitForKey() override {
    if (!timed.empty()) {
      elapsedMs = std::max(elapsedMs, timed.front().atMs);
      return 0;
    }
    return TestHost::WaitForKey();
  }
  int Delay(std::uint32_t ms) override {
    ++delays;
    return TestHost::Delay(ms);
  }
  void Present(const Display& d) override {
    TestHost::Present(d);
    if (elapsedMs < kPassMs) ++presentsDuringFirstPass;
    if (captureAtMs && *captureAtMs == elapsedMs && !captured) captured = d;
  }
};

struct ReplayFixture {
  TimedKeyHost host;
  MemoryFiles files;
  Pc pc{{host, &files}};
  Workstation ws{pc};
  ReplayFixture() {
    ws.measurement.trace.s.fill(100);
    ws.measurement.trace.s[50] = 0;
  }
  void KeyAt(std::uint64_t ms, KeyEvent k = {KeyEvent::Kind::Char, ' '}) {
    host.timed.push_back({ms, k});
  }
  int Px(int x, int y) const { return GetPixel(pc, x, y); }
  bool TracePanelEmpty() const {
    for (int y = 11; y <= 369; ++y)
      for (int x = 11; x <= 629; ++x)
        if (Px(x, y) != kGrey) return false;
    return true;
  }
};

struct PassCase {
  std::uint64_t keyAtMs;
  int passes;
};

TEST(Replay, EndsOnlyAfterTheWholePassInWhichTheKeyCameAndTheClearing) {
  // A key waiting before the start still gets one full pass; one in the
  // middle of a pass lets that pass finish.
  const PassCase cases[] = {{0, 1}, {1000, 1}, {kPassMs - 10, 1}, {kPassMs + 5, 2}, {7000, 3}};
  for (const PassCase& c : cases) {
    SCOPED_TRACE("key at " + std::to_string(c.keyAtMs) + " ms");
    ReplayFixture f;
    f.KeyAt(c.keyAtMs);
    ReplayTrace(f.ws);
    EXPECT_EQ(f.host.delays, 296 * c.passes);
    EXPECT_EQ(f.host.elapsedMs, kPassMs * c.passes);
    EXPECT_TRUE(f.pc.keyboard.codes.empty());  // the key was read
    EXPECT_EQ(f.pc.display.mode, Display::Mode::Text);
    EXPECT_TRUE(f.TracePanelEmpty());  // the screen closed on a cleared panel
  }
}

TEST(Replay, TraceGrowsOnScreenAtSampleLevelPlus90) {
  ReplayFixture f;
  f.KeyAt(0);
  // The moment before the last step: samples 1-295 are shown.
  f.host.captureAtMs = kPassMs - 10;
  ReplayTrace(f.ws);
  ASSERT_TRUE(f.host.captured);
  const auto& px = f.host.captured->pixels;
  auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * kGraphWidth + x)]; };
  EXPECT_EQ(at(24, 190), kRed);
  EXPECT_EQ(at(612, 190), kRed);
  EXPECT_EQ(at(614, 190), kGrey);  // the last segment is still to come
  EXPECT_EQ(at(23, 190), kGrey);
  EXPECT_EQ(at(122, 230), kRed);  // sample 50 of 0, taken as 140
  EXPECT_EQ(at(122, 190), kGrey);
  // Shown step by step, not once at the end.
  EXPECT_GE(f.host.presentsDuringFirstPass, 290);
}

TEST(Replay, PanelsCaptionAndTheTracePanelLosingItsInnerRing) {
  ReplayFixture f;
  f.KeyAt(0);
  f.host.captureAtMs = 0;  // before the first step: the screen as first drawn
  ReplayTrace(f.ws);
  ASSERT_TRUE(f.host.captured);
  const Display& first = *f.host.captured;
  auto at = [](const Display& d, int x, int y) {
    return d.pixels[static_cast<std::size_t>(y * kGraphWidth + x)];
  };
  EXPECT_EQ(first.background, kDarkBlue);
  EXPECT_EQ(first.palette[1].b, 50);
  EXPECT_EQ(first.palette[1].r, 0);
  EXPECT_EQ(first.palette[1].g, 0);

  // Before the clearing: both rings of the trace panel's raised frame.
  EXPECT_EQ(at(first, 300, 10), kWhite);
  EXPECT_EQ(at(first, 300, 9), kWhite);
  EXPECT_EQ(at(first, 630, 200), kDarkGrey);
  EXPECT_EQ(at(first, 631, 200), kDarkGrey);
  EXPECT_EQ(at(first, 5, 5), 0);

  // After: only the outer ring; the caption panel keeps both.
  EXPECT_EQ(f.Px(300, 10), kGrey);
  EXPECT_EQ(f.Px(10, 200), kGrey);
  EXPECT_EQ(f.Px(630, 200), kGrey);
  EXPECT_EQ(f.Px(300, 370), kGrey);
  EXPECT_EQ(f.Px(300, 9), kWhite);
  EXPECT_EQ(f.Px(9, 200), kWhite);
  EXPECT_EQ(f.Px(631, 200), kDarkGrey);
  EXPECT_EQ(f.Px(300, 371), kDarkGrey);
  EXPECT_EQ(f.Px(300, 380), kWhite);
  EXPECT_EQ(f.Px(300, 379), kWhite);
  EXPECT_EQ(f.Px(630, 470), kDarkGrey);
  EXPECT_EQ(f.Px(630, 380), kWhite);
  // The caption field is sunken: dark grey above and left, white below and
  // right, the top-right and bottom-left corners dark grey.
  EXPECT_EQ(f.Px(300, 400), kDarkGrey);
  EXPECT_EQ(f.Px(29, 425), kDarkGrey);
  EXPECT_EQ(f.Px(300, 450), kWhite);
  EXPECT_EQ(f.Px(611, 425), kWhite);
  EXPECT_EQ(f.Px(610, 400), kDarkGrey);
  EXPECT_EQ(f.Px(30, 450), kDarkGrey);
  EXPECT_EQ(f.Px(610, 450), kWhite);

  // The caption in dark blue, 16 x 16 characters.
  std::string_view caption = "Имитация кардиограммы"_cp;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const auto* glyph = kFont8x8[static_cast<unsigned char>(caption[i])];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        if (!(glyph[row] & (0x80 >> col))) continue;
        int x = 150 + static_cast<int>(i) * 16 + col * 2, y = 415 + row * 2;
        ASSERT_EQ(f.Px(x, y), kDarkBlue) << "character " << i;
        ASSERT_EQ(f.Px(x + 1, y + 1), kDarkBlue) << "character " << i;
      }
  }
}

struct ExtendedCase {
  std::uint8_t scan;
  int menuItem;  // where the main menu's bar stands when the user presses Enter
};

TEST(Replay, ExtendedKeyLeavesItsSecondCodeForTheMainMenu) {
  const ExtendedCase cases[] = {{72, 5}, {80, 2}};
  for (const ExtendedCase& c : cases) {
    SCOPED_TRACE("scan code " + std::to_string(c.scan));
    ReplayFixture f;
    f.KeyAt(1500, {KeyEvent::Kind::Extended, c.scan});
    ReplayTrace(f.ws);
    ASSERT_EQ(f.pc.keyboard.codes.size(), 1u);
    EXPECT_EQ(f.pc.keyboard.codes.front().code, c.scan);

    MenuItems items;
    for (int i = 1; i <= 5; ++i) items[i] = std::string(27, 'a' + i);
    f.host.Press(13);
    EXPECT_EQ(MenuSelect(f.pc, 1, items, 5, 28, 12, 0x1E, 0x2F, " Главное  меню "_cp), c.menuItem);
  }
}

TEST(Replay, ThroughTheChooserEscOpensNoGraphicsAndAFileIsReplayed) {
  CardiogramDrive drive;
  {
    ReplayFixture f;
    drive.Attach(f.ws, f.files);
    f.host.Press(27);
    StartReplay(f.ws);
    EXPECT_EQ(f.pc.display.mode, Display::Mode::Text);
    EXPECT_FALSE(f.pc.graphics.open);
    EXPECT_EQ(f.host.delays, 0);
    // The chooser opened over a plain screen of white-on-black "░".
    EXPECT_EQ(PeekChar(f.pc, 0), 176);
    EXPECT_EQ(PeekAttr(f.pc, 0), 0x0F);
    EXPECT_EQ(f.ws.measurement.trace.s[1], 100);  // the trace stays as it was
  }
  {
    ReplayFixture f;
    drive.Attach(f.ws, f.files);
    f.host.Extended(77);  // from "[C:..]" to the file
    f.host.Press(13);
    f.KeyAt(10);
    StartReplay(f.ws);
    EXPECT_EQ(f.ws.measurement.trace.s[1], 77);
    EXPECT_EQ(f.host.elapsedMs, kPassMs);
    EXPECT_EQ(f.pc.display.mode, Display::Mode::Text);
    EXPECT_TRUE(f.TracePanelEmpty());
  }
}

}  // namespace
