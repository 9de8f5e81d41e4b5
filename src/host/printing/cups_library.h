// libcups, loaded the first time a CUPS queue is used. Linked at start it
// brings GnuTLS, Kerberos, Avahi and D-Bus into every run, about 3.5 MB of
// a window's memory and a part of its start, for a printer most runs never
// use.
#pragma once
#include <cups/cups.h>

#include <string>

// The calls the CUPS printer makes, as the library has them.
struct CupsCalls {
  // A connection of the caller's own, so that its waits are bounded.
  decltype(&cupsServer) server;
  decltype(&ippPort) port;
  decltype(&cupsEncryption) encryption;
  decltype(&httpConnect2) connect;
  decltype(&httpSetTimeout) setTimeout;
  decltype(&httpClose) close;
  decltype(&ippNewRequest) newRequest;
  decltype(&cupsDoRequest) doRequest;
  decltype(&ippDelete) deleteIpp;
  decltype(&cupsGetNamedDest) getNamedDest;
  decltype(&cupsLastErrorString) lastErrorString;
  decltype(&cupsAddOption) addOption;
  decltype(&cupsCopyDestInfo) copyDestInfo;
  decltype(&cupsCreateDestJob) createDestJob;
  decltype(&cupsStartDestDocument) startDestDocument;
  decltype(&cupsWriteRequestData) writeRequestData;
  decltype(&cupsFinishDestDocument) finishDestDocument;
  decltype(&cupsCancelDestJob) cancelDestJob;
  decltype(&cupsFreeDestInfo) freeDestInfo;
  decltype(&cupsFreeOptions) freeOptions;
  decltype(&cupsFreeDests) freeDests;
};

// The library's calls, loaded on the first call and kept for the run; null,
// with error set, when libcups cannot be loaded.
const CupsCalls* LoadCups(std::string& error);
