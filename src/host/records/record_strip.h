// The strip the program opened last, where it came from a record: what the
// pieces beside the screen (the overview, the readout, the results file)
// need to show the record around it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "formats/beat_labels.h"
#include "formats/ecg_record.h"
#include "host/readout/readout.h"

struct RecordStrip {
  std::shared_ptr<const EcgRecord> record;  // kept open while the strip is shown
  std::string fileName;     // the record file's own name, for headings
  int signal = 0;           // the lead the strip is cut from, in record->signals
  double startSeconds = 0;  // the strip's first sample, from the record's start
  double seconds = 0;       // the time its samples cover
  std::shared_ptr<const std::vector<BeatLabel>> beats;  // never null; empty: none
};

// What the readout needs of a strip to name the beat under the cursor:
// where it starts, and the record's beats about it.
StripInRecord ReadoutPlace(const RecordStrip& strip);
