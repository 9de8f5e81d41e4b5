#include "host/common/cups_library.h"

#include <dlfcn.h>

namespace {

// The library under its ABI's name, the one the development package links.
constexpr const char* kLibrary = "libcups.so.2";

template <typename F>
bool Find(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
  return out != nullptr;
}

struct Loaded {
  CupsCalls calls{};
  std::string error;  // empty when loaded
};

Loaded Load() {
  Loaded l;
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    l.error = std::string("CUPS is not available: ") + (why ? why : kLibrary);
    return l;
  }
  CupsCalls& c = l.calls;
  // The library stays loaded for the rest of the run.
  const bool all = Find(library, "cupsGetNamedDest", c.getNamedDest) &&
                   Find(library, "cupsLastErrorString", c.lastErrorString) &&
                   Find(library, "cupsAddOption", c.addOption) && Find(library, "cupsCopyDestInfo", c.copyDestInfo) &&
                   Find(library, "cupsCreateDestJob", c.createDestJob) &&
                   Find(library, "cupsStartDestDocument", c.startDestDocument) &&
                   Find(library, "cupsWriteRequestData", c.writeRequestData) &&
                   Find(library, "cupsFinishDestDocument", c.finishDestDocument) &&
                   Find(library, "cupsCancelDestJob", c.cancelDestJob) &&
                   Find(library, "cupsFreeDestInfo", c.freeDestInfo) &&
                   Find(library, "cupsFreeOptions", c.freeOptions) && Find(library, "cupsFreeDests", c.freeDests);
  if (!all) l.error = std::string("CUPS is not available: ") + kLibrary + " lacks a call this program makes";
  return l;
}

}  // namespace

const CupsCalls* LoadCups(std::string& error) {
  // Loaded once, then only read: the run's printers share it.
  static const Loaded loaded = Load();
  if (!loaded.error.empty()) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.calls;
}
