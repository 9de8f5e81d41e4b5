#include "modules/program_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace {

// The directory the running program lies in, from the kernel's link to it.
std::string ProgramDirectory() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, static_cast<std::size_t>(n));
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
}

}  // namespace

const void* LoadProgramModule(const char* name, std::string& error) {
  const std::string file = std::string(name) + ".so";
  const std::string dir = ProgramDirectory();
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
