#include "modules/program_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "modules/program_directory.h"

namespace {
// Where the modules are looked for. Beside the program in the build tree
// and in lib/velmor under the prefix once installed, found from where the
// kernel says the program lies; where it cannot say (a chroot or sandbox
// without /proc), the build tree's and the configured prefix's directories,
// fixed when the program was built. Never anywhere relative to the working
// directory, where anyone's file could be taken for a module.
std::vector<std::string> ModulePlaces() {
  const std::string dir = ProgramDirectory();
  if (dir.starts_with('/')) return {dir, dir + "/" VELMOR_MODULES_FROM_PROGRAM};
  std::vector<std::string> places;
  for (const char* fixed : {VELMOR_MODULES_INSTALLED, VELMOR_MODULES_BUILT})
    if (fixed[0] == '/') places.emplace_back(fixed);
  return places;
}
}  // namespace

const void* LoadProgramModule(const char* name, std::string& error) {
  const std::string file = std::string(name) + ".so";
  std::string looked;
  for (const std::string& dir : ModulePlaces()) {
    looked += (looked.empty() ? "" : " and ") + dir;
    const std::string place = dir + "/" + file;
    if (access(place.c_str(), F_OK) != 0) continue;
    // Kept loaded for the rest of the run: records and pictures it made
    // hold its code.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* why = dlerror();
      error = "the program's module " + file + " cannot be loaded: " + (why ? why : place);
      return nullptr;
    }
    using Entry = const void* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(module, "velmor_module"));
    if (!entry) {
      error = "the program's module " + place + " is not one of this program's modules";
      return nullptr;
    }
    return entry();
  }
  error = "the program's module " + file + " is missing (" +
          (looked.empty() ? "where the program lies cannot be known" : "looked in " + looked) + ")";
  return nullptr;
}
