// A drive holding one cardiogram, for tests that go through the file
// chooser: an in-memory directory mounted as drive C: and made the program's
// own directory, so the chooser lists "[C:..]" and then the file (Right and
// Enter pick it).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "chooser/drive_list.h"
#include "formats/cardiogram_writer.h"
#include "memory_files.h"
#include "shell/cardiogram_file.h"
#include "shell/workstation.h"

// Samples 77, sample 50 of 0, scale 40; header "05:03:1998", "10:15",
// "Name", "M", "54", "1234", "Doctor".
struct CardiogramDrive {
  std::string bytes;
  CardiogramDrive() {
    SampleTrace trace;
    for (int i = 1; i <= 297; ++i) trace.s[i] = i == 297 ? 40 : i == 50 ? 0 : 77;
    bytes = CardiogramBytes(MakePatientHeader("05:03:1998", "10:15", "Name", "M", "54", "1234", "Doctor"), trace);
  }
  void Attach(Workstation& ws, MemoryFiles& files) const {
    files.AddDir("/car");
    files.AddFile("/car/TEST.CAR", bytes);
    DosSetup setup;
    setup.drives.push_back({'C', "/car"});
    setup.home = setup.cwd = "/car";
    ASSERT_EQ(MountDrives(ws.pc, setup), "");
    FillChooserSettings(ws.chooser);
    NoteProgramDir(ws);
  }
};
