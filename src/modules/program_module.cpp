#include "modules/program_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include "modules/program_directory.h"

const void* LoadProgramModule(const char* name, std::string& error) {
  const std::string file = std::string(name) + ".so";
  const std::string known = ProgramDirectory();
  const std::string dir = known.empty() ? "." : known;
  // Beside the program in the build tree; under the prefix once installed.
  const std::string places[] = {dir + "/" + file, dir + "/" VELMOR_MODULES_FROM_PROGRAM "/" + file};
  for (const std::string& place : places) {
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
  error = "the program's module " + file + " is missing (looked in " + dir + " and " + dir + "/" +
          VELMOR_MODULES_FROM_PROGRAM + ")";
  return nullptr;
}
