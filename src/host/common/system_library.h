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
