// A library of the system's, opened by its ABI's name when a feature first
// needs it and kept open for the run, its calls looked up one by one: for
// small C interfaces (libcups, libspeechd) that most runs never use.
#pragma once
#include <string>

class SystemLibrary {
 public:
  // what: the feature, for the message ("CUPS is not available: ...").
  SystemLibrary(const char* soname, const char* what);
  // Sets call to the library's function of that name; false, with error
  // set, when the library did not open or lacks it.
  template <typename F>
  bool Find(const char* name, F& call) {
    call = reinterpret_cast<F>(Lookup(name));
    return call != nullptr;
  }
  std::string error;  // the first thing that went wrong; empty while all is well

 private:
  void* Lookup(const char* name);
  void* library_ = nullptr;
  std::string soname_, what_;
};

// A library's table of calls as loaded once a run: the calls, or why not.
template <typename Calls>
struct LoadedCalls {
  Calls calls{};
  std::string error;  // empty when loaded
  // The calls; null, with why set, when the library could not give them.
  const Calls* Get(std::string& why) const {
    if (error.empty()) return &calls;
    why = error;
    return nullptr;
  }
};

// Opens the library and fills the table through findAll(library, calls),
// which is true when every call was found. Kept by the caller in a static,
// so that the library is opened once.
template <typename Calls, typename FindAll>
LoadedCalls<Calls> LoadCalls(const char* soname, const char* what, FindAll findAll) {
  LoadedCalls<Calls> loaded;
  SystemLibrary library(soname, what);
  if (!findAll(library, loaded.calls)) loaded.error = library.error;
  return loaded;
}
