// The results screen of a made-up analysis, given one key again and again,
// and when each key was asked for: what the benches of the results screen's
// keys (F10, the report) time.
#pragma once
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "measure/results_screen.h"
#include "platform/cp866.h"
#include "platform/graphics.h"
#include "platform/key_codes.h"
#include "platform/pc.h"
#include "platform/text_channel.h"

namespace bench {
using Clock = std::chrono::steady_clock;

// Gives `key` `runs` times, then Esc, and notes when each key is asked for.
class StopwatchHost : public HostPort {
 public:
  StopwatchHost(KeyEvent key, int runs) : key_(key), left_(runs) {}
  std::vector<Clock::time_point> asked;
  void Present(const Display&) override {}
  std::optional<KeyEvent> PollKey() override {
    asked.push_back(Clock::now());
    if (left_-- > 0) return key_;
    return KeyEvent{KeyEvent::Kind::Char, key::kEsc};
  }
  int WaitForKey() override { return 0; }
  int Delay(std::uint32_t) override { return 0; }
  LocalTime Now() override { return {}; }
  void ConsoleLine(std::string_view) override {}
  ProcessorInfo Processor() override { return {"bench", 1}; }

 private:
  KeyEvent key_;
  int left_;
};

struct Figures {
  double median = 0, max = 0;
};

// A strip of beats with every value filled in, and its confirmed header.
inline Measurement SampleMeasurement() {
  Measurement m;
  for (int i = 1; i <= 296; ++i)
    m.trace.s[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(120 + 50 * std::sin(i / 9.0) * (i % 74 < 10 ? 1.5 : 0.3));
  m.trace.s[297] = 60;
  for (auto& t : m.values.DurationText) t = "0.12";
  for (auto& t : m.values.AmplitudeText) t = "1.05";
  m.values.PulseText = " 75";
  m.AmplitudeScale = 60;
  // Every interval and wave measured, so that a report draws all its marks.
  for (int i = 0; i < kDurations; ++i) {
    auto& k = m.DurationMarks[static_cast<std::size_t>(i)];
    k = {true, {40 + 20 * i, 0, 10 + 10 * i}, {120 + 40 * i, 0, 50 + 20 * i}};
    m.values.DurationPixels[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(k.second.column - k.first.column);
    m.values.DurationSeconds[static_cast<std::size_t>(i)] = m.values.DurationPixels[static_cast<std::size_t>(i)] / 345.0;
  }
  for (auto& k : m.AmplitudeMarks) k = {true, {30, 0, 5}, {100, 0, 40}};
  for (auto& mv : m.values.AmplitudeMillivolts) mv = 1.05;
  return m;
}
inline ConfirmedHeader SampleHeader() {
  return {"10:15", "05:03:1998", std::string("Петров П.П."_cp), std::string("м"_cp), "54", "1234/98",
          std::string("Сидоров"_cp)};
}

// Shows the results screen on pc (whose host is `host`) until Esc, printing
// on printerOut and telling analyses of each report, and the times from each
// key to the next key question.
inline Figures TimeKeys(Pc& pc, StopwatchHost& host, TextChannel& printerOut, AnalysisSink* analyses = nullptr) {
  GraphOpen(pc);
  ShowResults(pc, printerOut, analyses, SampleMeasurement(), SampleHeader());
  std::vector<double> ms;
  // Poll 0 gives the first key; each later poll ends one key's work (the
  // last one gives Esc).
  for (std::size_t i = 1; i < host.asked.size(); ++i)
    ms.push_back(std::chrono::duration<double, std::milli>(host.asked[i] - host.asked[i - 1]).count());
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}
}  // namespace bench
