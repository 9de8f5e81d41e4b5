// The scripted host: keys from a key script on a clock that moves only by the
// program's delays and waits (or in real time), snapshots when the script
// asks for them.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "host/readout/readout.h"
#include "host/headless/key_script.h"
#include "platform/host_port.h"

struct HeadlessSetup {
  KeyScript script;
  std::string snapDir;
  std::time_t clockStart = 0;  // civil seconds (as if UTC) of the clock's start
  bool realtime = false;
  ProcessorInfo processor;
  ReadoutKeeper* readout = nullptr;  // follows the pictures; its readout goes into every snapshot
};

class HeadlessHost : public HostPort {
 public:
  explicit HeadlessHost(HeadlessSetup setup);

  void Present(const Display& display) override;
  std::optional<KeyEvent> PollKey() override;
  int WaitForKey() override;
  int NoKeyComing() override;
  int Delay(std::uint32_t ms) override;
  LocalTime Now() override;
  void ConsoleLine(std::string_view utf8) override;
  ProcessorInfo Processor() override { return setup_.processor; }

  // The end of the run: snapshots still due, then `final`. False when a
  // snapshot could not be written.
  bool Finish(const Display& display);
  bool Failed() const { return failed_; }

 private:
  std::uint64_t Elapsed();
  void AdvanceTo(std::uint64_t ms);  // takes the timed snapshots on the way
  void TakeDueSnaps();
  void Snap(const std::string& name);
  int RanOut();  // takes what snapshots are left; the exit code of a script run out

  HeadlessSetup setup_;
  const Display* display_ = nullptr;
  std::size_t nextKey_ = 0;
  std::size_t nextSnap_ = 0;
  std::uint64_t virtualMs_ = 0;
  std::int64_t realStartNs_ = 0;
  bool failed_ = false;
};
