/*
 * Prints one stderr line for a displaced report, both names converted from CP866 to UTF-8 and
 * quoted.
 */
#include "host/readout/report_notice.h"

#include <cstdio>

#include "cli/quote.h"
#include "platform/cp866.h"

void ReportNotice::ReportWritten(const std::string& name, const std::string& displaced) {
  // Empty means no other record's report was in the way, so nothing is printed.
  if (displaced.empty()) return;
  std::fprintf(stderr, "%s: report written as %s: %s holds the report of another record number\n", program_.c_str(),
               Quoted(cp866::ToUtf8(name)).c_str(), Quoted(cp866::ToUtf8(displaced)).c_str());
}
