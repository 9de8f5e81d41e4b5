// Bounds on what the program holds: the dynamic memory arena stops with 203
// at the first request it cannot meet, and a cardiogram file, however large,
// costs the loader its 1405 bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>

#include "fixture_dir.h"
#include "platform/memory_arena.h"
#include "shell/cardiogram_file.h"
#include "shell/workstation.h"
#include "test_host.h"

namespace {
int Stop(auto&& what) {
  try {
    what();
    return -1;
  } catch (const ProgramExit& e) {
    return e.code;
  }
}

// The host's files, counting the bytes read.
class CountingFiles : public PosixFiles {
 public:
  std::uint64_t bytesRead = 0;
  int Read(int handle, std::span<std::uint8_t> into, std::size_t& got) override {
    int err = PosixFiles::Read(handle, into, got);
    bytesRead += got;
    return err;
  }
};
}  // namespace

TEST(MemoryArena, StopsWith203AtTheFirstRequestItCannotMeet) {
  TestPc t(4012);  // not a whole number of 8-byte units: 4008 can be had
  EXPECT_EQ(MemAvail(t.pc), 4008u);
  auto a = GetMem(t.pc, 1);
  EXPECT_EQ(MemAvail(t.pc), 4000u);
  auto b = GetMem(t.pc, 4000);
  EXPECT_EQ(MemAvail(t.pc), 0u);
  EXPECT_EQ(Stop([&] { GetMem(t.pc, 1); }), 203);
  FreeMem(t.pc, a);
  EXPECT_EQ(MemAvail(t.pc), 8u);
  EXPECT_EQ(Stop([&] { GetMem(t.pc, 9); }), 203);
  FreeMem(t.pc, b);
  for (std::size_t size : {std::size_t{4009}, std::numeric_limits<std::size_t>::max(),
                           std::numeric_limits<std::size_t>::max() - 3})
    EXPECT_EQ(Stop([&] { GetMem(t.pc, size); }), 203) << size;
  EXPECT_EQ(MemAvail(t.pc), 4008u);

  TestPc none(0);
  EXPECT_EQ(MemAvail(none.pc), 0u);
  EXPECT_EQ(Stop([&] { GetMem(none.pc, 0); }), 203);
}

TEST(CardiogramFile, AGigabyteFileCostsTheLoaderItsRecordsAlone) {
  FixtureDir f;
  std::string bytes;
  for (int i = 0; i < 7; ++i) bytes += std::string(1, '\x01') + "A" + std::string(29, ' ');
  for (int i = 0; i < 297; ++i) bytes += std::string("\x02") + "12" + " ";
  ASSERT_EQ(bytes.size(), 1405u);
  f.File("big.car", bytes);
  std::filesystem::resize_file(f.root / "big.car", std::uintmax_t{1} << 30);  // sparse: no disk is used

  TestHost host;
  CountingFiles files;
  Pc pc({host, &files});
  ASSERT_EQ(MountDrives(pc, {{{'C', f.root.string()}}, f.root.string(), f.root.string()}), "");
  Workstation ws(pc);
  EXPECT_EQ(Stop([&] { LoadCardiogram(ws, "C:\\BIG.CAR"); }), -1);
  EXPECT_EQ(files.bytesRead, 1405u);
  EXPECT_EQ(ws.measurement.trace.s[297], 12);
  EXPECT_EQ(ws.header.Name.Text(), "A");
}
