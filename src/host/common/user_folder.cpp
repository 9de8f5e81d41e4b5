#include "host/common/user_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "modules/program_directory.h"

namespace fs = std::filesystem;

namespace {
// The marker the desktop launcher leaves too: the samples are copied once,
// and a sample the user deleted does not come back.
constexpr const char* kCopiedMarker = ".samples-copied";

void CopySamplesOnce(const fs::path& samples, const fs::path& folder) {
  std::error_code ec;
  if (fs::exists(folder / kCopiedMarker, ec) || !fs::is_directory(samples, ec)) return;
  for (const auto& entry : fs::directory_iterator(samples, ec)) {
    if (entry.path().extension() != ".CAR" || !entry.is_regular_file(ec)) continue;
    fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::skip_existing, ec);
  }
  std::ofstream(folder / kCopiedMarker);
}
}  // namespace

std::string SettleUserFolder(HostOptions& options) {
  if (!options.home.empty()) return {};
  const fs::path exeDir = ProgramDirectory();
  if (exeDir.empty() || access(exeDir.c_str(), W_OK) == 0) return {};
  std::error_code ec;
  fs::path folder;
  if (const char* dir = std::getenv("VELMOR_DIR"); dir && *dir)
    folder = dir;
  else if (const char* home = std::getenv("HOME"); home && *home)
    folder = fs::path(home) / "Velmor";
  else
    return {};
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec) || access(folder.c_str(), W_OK) != 0) return {};
  // Installed as PREFIX/bin/velmor, with the samples in PREFIX/share/velmor.
  CopySamplesOnce(exeDir.parent_path() / "share" / "velmor" / "samples", folder);
  options.home = folder.string();
  return exeDir.string() + " cannot be written: working in " + options.home + ", where reports and printouts go";
}
