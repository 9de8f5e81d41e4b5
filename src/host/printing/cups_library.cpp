/*
 * Looks up the libcups functions by name at run time and hands the printer code one shared table
 * of pointers. Each talk with the server copies that table, but the copy holds only addresses, so
 * the library has to stay loaded while a detached talk may still run.
 */
#include "host/printing/cups_library.h"

#include "modules/system_library.h"

const CupsCalls* LoadCups(std::string& error) {
  // Loaded once, then only read: the run's printers share it. The library
  // under its ABI's name, the one the development package links.
  static const auto loaded = LoadCalls<CupsCalls>("libcups.so.2", "CUPS", [](SystemLibrary& l, CupsCalls& c) {
    // One missing name makes the whole lookup false, so no later call has to test its own pointer.
    return l.Find("cupsServer", c.server) && l.Find("ippPort", c.port) && l.Find("cupsEncryption", c.encryption) &&
           l.Find("httpConnect2", c.connect) && l.Find("httpSetTimeout", c.setTimeout) && l.Find("httpClose", c.close) &&
           l.Find("ippNewRequest", c.newRequest) && l.Find("cupsDoRequest", c.doRequest) &&
           l.Find("ippDelete", c.deleteIpp) && l.Find("cupsGetNamedDest", c.getNamedDest) && l.Find("cupsLastErrorString", c.lastErrorString) &&
           l.Find("cupsAddOption", c.addOption) && l.Find("cupsCopyDestInfo", c.copyDestInfo) &&
           l.Find("cupsCreateDestJob", c.createDestJob) && l.Find("cupsStartDestDocument", c.startDestDocument) &&
           l.Find("cupsWriteRequestData", c.writeRequestData) &&
           l.Find("cupsFinishDestDocument", c.finishDestDocument) && l.Find("cupsCancelDestJob", c.cancelDestJob) &&
           l.Find("cupsFreeDestInfo", c.freeDestInfo) && l.Find("cupsFreeOptions", c.freeOptions) &&
           l.Find("cupsFreeDests", c.freeDests);
  });
  return loaded.Get(error);
}
