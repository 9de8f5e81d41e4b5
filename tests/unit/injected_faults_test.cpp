// Faults of the disk injected under the DOS layer: each gives the stop the
// workstation names for it, or its quiet refusal, and leaves the files whole.
#include <gtest/gtest.h>

#include "cardiogram_drive.h"
#include "shell/cardiogram_file.h"
#include "shell/workstation.h"
#include "test_host.h"

namespace {
struct Chosen : TestPc {
  Workstation ws{pc};
  CardiogramDrive drive;
  Chosen() { drive.Attach(ws, files); }
  // The chooser lists "[C:..]" then TEST.CAR: Right ("M") and Enter pick it.
  int Open() {
    host.Type("M");
    host.Press(13);
    try {
      return OpenCardiogram(ws) ? -1 : -2;
    } catch (const ProgramExit& e) {
      return e.code;
    }
  }
  bool Stopped() const {
    for (const auto& line : host.consoleLines)
      if (line.starts_with("Runtime error ")) return true;
    return false;
  }
};
}  // namespace

TEST(InjectedFaults, ReadErrorWhileLoadingStopsWithTheHostsNumber) {
  Chosen c;
  c.files.readError = 30;  // read fault
  EXPECT_EQ(c.Open(), 30);
  ASSERT_FALSE(c.host.consoleLines.empty());
  EXPECT_TRUE(c.host.consoleLines.back().starts_with("Runtime error 030 at ")) << c.host.consoleLines.back();
  EXPECT_EQ(*c.files.Bytes("/car/TEST.CAR"), c.drive.bytes);
}

TEST(InjectedFaults, DirectoryUnreadableBetweenListingAndOpeningIsRefusedQuietly) {
  Chosen c;
  c.ws.header.Date.length = 3;
  c.files.unreadableAfterListing.insert("/car");
  EXPECT_EQ(c.Open(), -2);  // the trial open refuses it: back with nothing
  EXPECT_FALSE(c.Stopped());
  EXPECT_EQ(c.ws.header.Date.length, 3);
  EXPECT_EQ(DosCurrentDir(c.pc, 2), "");

  // Listed again, the directory shows the drives alone; Esc leaves.
  c.host.Press(27);
  EXPECT_FALSE(OpenCardiogram(c.ws));
  EXPECT_FALSE(c.Stopped());
  EXPECT_EQ(*c.files.Bytes("/car/TEST.CAR"), c.drive.bytes);
}
