// EDFlib, loaded when the first EDF or BDF file is opened: the workstation
// lists records far more often than it reads an EDF one.
#pragma once
#include <edflib.h>

#include <string>

struct EdfCalls {
  decltype(&edfopen_file_readonly) openReadOnly;
  decltype(&edfclose_file) close;
  decltype(&edfseek) seek;
  decltype(&edfread_physical_samples) readPhysical;
};

// The library's calls, loaded on the first call and kept for the run; null,
// with error set, when EDFlib cannot be loaded.
const EdfCalls* LoadEdf(std::string& error);
