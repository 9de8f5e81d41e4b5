// Parts of the program that bring large libraries with them (DCMTK for
// DICOM, libxml2 and ICU for aECG, cairo, pixman, FreeType and fontconfig for
// the PDF) live in shared modules of our own, loaded the first time a run
// needs them: a run that never opens such a file or writes a PDF neither
// maps those libraries nor spends its start linking them.
//
// A module is found beside the program (the build tree) or in lib/velmor
// under the installation's prefix, relative to the program itself; where
// the kernel cannot say where the program lies, only in the build tree's
// and the configured prefix's directories, never relative to the working
// directory. Each has
// one C entry point, velmor_module, which gives a table of the module's
// calls; the table's type is the module's header's business, made with
// the kit of modules/module_kit.h.
#pragma once
#include <string>

#include "modules/module_kit.h"

// The table of module name ("velmor-dicom"): loaded on first use and kept
// for the run. Null, with error set to one line naming the module and the
// cause, when it is missing or cannot be loaded.
const void* LoadProgramModule(const char* name, std::string& error);

// The same with the table's type; each module's caller keeps the outcome in
// a static of its own, so a module is looked for once a run.
template <typename Calls>
struct ProgramModule {
  const Calls* calls = nullptr;
  std::string error;  // why calls is null
  explicit ProgramModule(const char* name) {
    calls = static_cast<const Calls*>(LoadProgramModule(name, error));
  }
  // For a table that begins with an int version: a module built for
  // another version of its table is refused, as if it were missing.
  ProgramModule(const char* name, int version) : ProgramModule(name) {
    static_assert(ModuleTable<Calls>);
    if (calls && calls->version != version) {
      error = std::string("the program's module ") + name + ".so is not of this program's version";
      calls = nullptr;
    }
  }
};
