/*
 * Binds the resampler's four calls at run time, for ResampleStrips to call through.
 */
#include "strips/soxr_library.h"

#include "modules/system_library.h"

const SoxrCalls* LoadSoxr(std::string& error) {
  // Initialising a local static is thread-safe, so weighing threads arriving together load once; a
  // failure stays too.
  static const auto loaded = LoadCalls<SoxrCalls>("libsoxr.so.0", "the resampler", [](SystemLibrary& l, SoxrCalls& c) {
    return l.Find("soxr_quality_spec", c.qualitySpec) && l.Find("soxr_create", c.create) &&
           l.Find("soxr_process", c.process) && l.Find("soxr_delete", c.destroy);
  });
  return loaded.Get(error);
}
