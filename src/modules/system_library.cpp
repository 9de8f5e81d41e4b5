#include "modules/system_library.h"

#include <dlfcn.h>

SystemLibrary::SystemLibrary(const char* soname, const char* what) : soname_(soname), what_(what) {
  // Never closed: the calls found in it are kept for the rest of the run.
  library_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    const char* why = dlerror();
    error = what_ + " is not available: " + (why ? why : soname_);
  }
}

void* SystemLibrary::Lookup(const char* name) {
  if (!library_) return nullptr;
  void* call = dlsym(library_, name);
  if (!call && error.empty()) error = what_ + " is not available: " + soname_ + " lacks " + name + ", which this program calls";
  return call;
}
