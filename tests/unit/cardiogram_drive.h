// A host directory holding one cardiogram, for tests that go through the
// file chooser: mounted as drive C: and made the program's own directory, so
// the chooser lists "[C:..]" and then the file (Right and Enter pick it).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "chooser/drive_list.h"
#include "host/common/host_options.h"
#include "host/common/posix_files.h"
#include "shell/cardiogram_file.h"
#include "workstation.h"

// Samples 77, sample 50 of 0, scale 40; header "05:03:1998", "10:15",
// "Name", "M", "54", "1234", "Doctor".
struct CardiogramDrive {
  std::filesystem::path dir;
  CardiogramDrive() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velmor-car-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    std::string bytes;
    auto record = [&](std::string_view text, std::size_t size) {
      std::string r(size, '\0');
      r[0] = static_cast<char>(text.size());
      r.replace(1, text.size(), text);
      bytes += r;
    };
    for (std::string_view f : {"05:03:1998", "10:15", "Name", "M", "54", "1234", "Doctor"}) record(f, 31);
    for (int i = 1; i <= 297; ++i) record(i == 297 ? "40" : i == 50 ? "0" : "77", 4);
    std::ofstream(dir / "TEST.CAR", std::ios::binary) << bytes;
  }
  ~CardiogramDrive() { std::filesystem::remove_all(dir); }
  void Attach(Workstation& ws) const {
    HostOptions o;
    o.drives.push_back({'C', dir.string()});
    o.home = o.cwd = dir.string();
    ASSERT_EQ(AttachHostFiles(ws.pc, o), "");
    FillChooserSettings(ws.chooser);
    NoteProgramDir(ws);
  }
};

