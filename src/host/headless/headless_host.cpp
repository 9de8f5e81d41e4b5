#include "host/headless/headless_host.h"

#include <cstdio>
#include <ctime>
#include <iostream>
#include <thread>

#include "host/common/precise_sleep.h"
#include "host/headless/snapshot.h"
#include "platform/display.h"

HeadlessHost::HeadlessHost(HeadlessSetup setup) : setup_(std::move(setup)), realStartNs_(SteadyNs()) {}

std::uint64_t HeadlessHost::Elapsed() {
  if (setup_.realtime) return static_cast<std::uint64_t>((SteadyNs() - realStartNs_) / 1000000);
  return virtualMs_;
}

void HeadlessHost::Present(const Display& display) {
  display_ = &display;
  if (setup_.readout) setup_.readout->NoteDisplay(display);
}

void HeadlessHost::Snap(const std::string& name) {
  if (!display_) return;
  std::string error;
  const std::string readout = setup_.readout ? ReadoutJson(setup_.readout->Current()) : std::string();
  if (!WriteSnapshot(setup_.snapDir, name, *display_, Now(), error, readout)) {
    std::cerr << "velmor-headless: " << error << "\n";
    failed_ = true;
  }
}

void HeadlessHost::TakeDueSnaps() {
  auto& snaps = setup_.script.snaps;
  const std::uint64_t now = Elapsed();
  while (nextSnap_ < snaps.size()) {
    const ScriptSnap& s = snaps[nextSnap_];
    bool due = s.timed ? s.at <= now : s.afterKeys <= nextKey_;
    if (!due) break;
    Snap(s.name);
    ++nextSnap_;
  }
}

void HeadlessHost::AdvanceTo(std::uint64_t ms) {
  auto& snaps = setup_.script.snaps;
  while (nextSnap_ < snaps.size() && snaps[nextSnap_].timed && snaps[nextSnap_].at <= ms) {
    if (setup_.realtime)
      SleepUntilNs(realStartNs_ + static_cast<std::int64_t>(snaps[nextSnap_].at) * 1000000);
    else if (snaps[nextSnap_].at > virtualMs_)
      virtualMs_ = snaps[nextSnap_].at;
    TakeDueSnaps();
  }
  if (setup_.realtime)
    SleepUntilNs(realStartNs_ + static_cast<std::int64_t>(ms) * 1000000);
  else if (ms > virtualMs_)
    virtualMs_ = ms;
}

std::optional<KeyEvent> HeadlessHost::PollKey() {
  TakeDueSnaps();
  auto& keys = setup_.script.keys;
  if (nextKey_ >= keys.size() || keys[nextKey_].availableAt > Elapsed()) return std::nullopt;
  // An untimed snapshot right before this key is taken before it is handed over.
  return keys[nextKey_++].event;
}

int HeadlessHost::RanOut() {
  auto& snaps = setup_.script.snaps;
  for (; nextSnap_ < snaps.size(); ++nextSnap_) Snap(snaps[nextSnap_].name);
  std::cerr << "velmor-headless: the key script ran out while the program waits for a key\n";
  return 250;
}

int HeadlessHost::WaitForKey() {
  auto& keys = setup_.script.keys;
  if (nextKey_ >= keys.size()) return RanOut();
  AdvanceTo(keys[nextKey_].availableAt);
  return 0;
}

int HeadlessHost::NoKeyComing() {
  // A program that only polls (the replay draws a pass between its looks at
  // the keyboard) is waiting as surely as one that blocks. Snapshots still
  // to come at a later clock time are left to the program's own delays.
  if (nextKey_ < setup_.script.keys.size() || nextSnap_ < setup_.script.snaps.size()) return 0;
  return RanOut();
}

int HeadlessHost::Delay(std::uint32_t ms) {
  if (setup_.realtime) {
    const std::int64_t end = SteadyNs() + static_cast<std::int64_t>(ms) * 1000000;
    AdvanceTo(Elapsed());
    auto& snaps = setup_.script.snaps;
    while (nextSnap_ < snaps.size() && snaps[nextSnap_].timed &&
           realStartNs_ + static_cast<std::int64_t>(snaps[nextSnap_].at) * 1000000 <= end)
      AdvanceTo(snaps[nextSnap_].at);
    SleepUntilNs(end);
    return 0;
  }
  AdvanceTo(virtualMs_ + ms);
  return 0;
}

LocalTime HeadlessHost::Now() {
  const std::uint64_t ms = Elapsed();
  std::time_t t = setup_.clockStart + static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
          tm.tm_hour,        tm.tm_min,     tm.tm_sec,  static_cast<int>(ms % 1000 / 10)};
}

void HeadlessHost::ConsoleLine(std::string_view utf8) {
  std::cout << utf8 << '\n' << std::flush;
}

bool HeadlessHost::Finish(const Display& display) {
  display_ = &display;
  auto& snaps = setup_.script.snaps;
  for (; nextSnap_ < snaps.size(); ++nextSnap_) Snap(snaps[nextSnap_].name);
  Snap("final");
  return !failed_;
}
