// One run of the importer: a record (or a text column) cut into cardiogram
// files, as velmor-import's command line asks for it, callable by tests.
#pragma once
#include <csignal>
#include <functional>
#include <iosfwd>
#include <string>

#include "import/strip_batch.h"
#include "strips/header_texts.h"

inline constexpr int kImportDone = 0;
inline constexpr int kImportWriteFailed = 1;
inline constexpr int kImportBadInput = 2;

struct ImportRequest {
  std::string input;   // the record, or a text column with rate
  std::string signal;  // by name or number from 1; empty: the default lead
  std::string out = ".";
  double start = 0;    // seconds from the record's start
  double step = 0;     // seconds from one strip to the next; 0: one strip
  long long count = 1;
  bool all = false;    // every whole strip from start
  bool list = false;   // only say the signals and the patient fields
  bool force = false;  // number from 1 and replace files of those names
  double rate = 0;     // of a text column
  bool haveScale = false;
  long long scale = 60;  // pixels per millivolt, with haveScale
  HeaderChoices header;
  InjectedFault fault;  // for the tests of a failing disk or a killed run
};

// Where a run speaks: the names written (or the listing) to out, warnings
// and the one line of a failure to err, and the progress bar there too when
// progress is set. interrupted is raised by the program's signal handlers,
// which onWriting installs once the files are about to be written.
struct ImportRun {
  std::ostream& out;
  std::ostream& err;
  bool progress = false;
  const volatile std::sig_atomic_t& interrupted;
  std::function<void()> onWriting;
};

// The exit code (kImportDone, kImportWriteFailed, kImportBadInput), or the
// signal that stopped the run, negated, once its files are taken back.
int ImportStrips(const ImportRequest& request, ImportRun& run);
