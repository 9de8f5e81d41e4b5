// The page's records program has libsoxr linked in (built for the page by
// scripts/web_libraries.sh): the resampler's calls are there from the start.
#include "strips/soxr_library.h"

const SoxrCalls* LoadSoxr(std::string&) {
  static const SoxrCalls calls{soxr_quality_spec, soxr_create, soxr_process, soxr_delete};
  return &calls;
}
