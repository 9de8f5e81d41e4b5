#include "host/common/cups_library.h"

#include "host/common/system_library.h"

namespace {
struct Loaded {
  CupsCalls calls{};
  std::string error;  // empty when loaded
};

Loaded Load() {
  Loaded l;
  // The library under its ABI's name, the one the development package links.
  SystemLibrary library("libcups.so.2", "CUPS");
  CupsCalls& c = l.calls;
  const bool all = library.Find("cupsGetNamedDest", c.getNamedDest) &&
                   library.Find("cupsLastErrorString", c.lastErrorString) &&
                   library.Find("cupsAddOption", c.addOption) && library.Find("cupsCopyDestInfo", c.copyDestInfo) &&
                   library.Find("cupsCreateDestJob", c.createDestJob) &&
                   library.Find("cupsStartDestDocument", c.startDestDocument) &&
                   library.Find("cupsWriteRequestData", c.writeRequestData) &&
                   library.Find("cupsFinishDestDocument", c.finishDestDocument) &&
                   library.Find("cupsCancelDestJob", c.cancelDestJob) &&
                   library.Find("cupsFreeDestInfo", c.freeDestInfo) &&
                   library.Find("cupsFreeOptions", c.freeOptions) && library.Find("cupsFreeDests", c.freeDests);
  if (!all) l.error = library.error;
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
