// Writes a record's first two signals as EDF+ or BDF+ through EDFlib, with
// a patient and a start a fraction of a second past the second, so that
// the strips test holds the page's own EDF reading against EDFlib's on a
// file EDFlib wrote.
//   make_edf RECORD EDF|BDF OUT-FILE
// Exit status: 0 written, 1 failed, 2 usage.
#include <edflib.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/record_registry.h"

int main(int argc, char** argv) {
  if (argc != 4 || (std::string(argv[2]) != "EDF" && std::string(argv[2]) != "BDF")) {
    std::fprintf(stderr, "usage: make_edf RECORD EDF|BDF OUT-FILE\n");
    return 2;
  }
  EcgRecord record;
  std::string error;
  if (!OpenRecord(argv[1], record, error)) return std::fprintf(stderr, "make_edf: %s\n", error.c_str()), 1;
  const bool bdf = std::string(argv[2]) == "BDF";
  const int signals = static_cast<int>(std::min<std::size_t>(2, record.signals.size()));
  const int rate = static_cast<int>(std::lround(record.signals[0].rate));
  int h = edfopen_file_writeonly(argv[3], bdf ? EDFLIB_FILETYPE_BDFPLUS : EDFLIB_FILETYPE_EDFPLUS, signals);
  if (h < 0) return std::fprintf(stderr, "make_edf: EDFlib cannot write %s\n", argv[3]), 1;
  for (int k = 0; k < signals; ++k) {
    edf_set_samplefrequency(h, k, rate);
    edf_set_physical_maximum(h, k, bdf ? 8388.607 : 8191.75);
    edf_set_physical_minimum(h, k, bdf ? -8388.608 : -8192);
    edf_set_digital_maximum(h, k, bdf ? 8388607 : 32767);
    edf_set_digital_minimum(h, k, bdf ? -8388608 : -32768);
    edf_set_physical_dimension(h, k, "uV");
    edf_set_label(h, k, record.signals[static_cast<std::size_t>(k)].label.c_str());
  }
  edf_set_startdatetime(h, 2024, 3, 5, 23, 59, 58);
  edf_set_subsecond_starttime(h, 2500000);
  edf_set_patientname(h, "Ivanov Ivan");
  edf_set_gender(h, 1);
  edf_set_birthdate(h, 1970, 3, 6);
  edf_set_patientcode(h, "1234/24");
  edf_set_technician(h, "Petrova A.S.");
  const long long seconds = record.signals[0].length / rate;
  std::vector<double> second(static_cast<std::size_t>(rate));
  for (long long s = 0; s < seconds; ++s) {
    for (int k = 0; k < signals; ++k) {
      if (!record.read(k, s * rate, second, error)) return std::fprintf(stderr, "make_edf: %s\n", error.c_str()), 1;
      for (double& v : second) v *= 1000;  // millivolts to microvolts
      if (edfwrite_physical_samples(h, second.data()) != 0) return std::fprintf(stderr, "make_edf: write failed\n"), 1;
    }
  }
  return edfclose_file(h) == 0 ? 0 : 1;
}
