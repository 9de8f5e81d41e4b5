#include "formats/edf_library.h"

#include "modules/system_library.h"

const EdfCalls* LoadEdf(std::string& error) {
  static const auto loaded = LoadCalls<EdfCalls>("libedf.so.1", "EDFlib", [](SystemLibrary& l, EdfCalls& c) {
    return l.Find("edfopen_file_readonly", c.openReadOnly) && l.Find("edfclose_file", c.close) &&
           l.Find("edfseek", c.seek) && l.Find("edfread_physical_samples", c.readPhysical);
  });
  return loaded.Get(error);
}
