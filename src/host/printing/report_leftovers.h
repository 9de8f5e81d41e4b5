// The temporary files that runs killed while writing a report (or its PDF)
// leave in the program's own directory, removed by a later run only when no
// live run can be writing them. Every run holds a shared lock on that
// directory for as long as it lives; a run that finds the lock free at its
// start, no other run being alive there, removes them before it shares the
// lock in turn. The kernel lets go of a killed run's lock, so its leftovers
// go at the next run that is alone; a live run's file is never touched.
#pragma once
#include <string>

class ReportLeftovers {
 public:
  // Takes the lock on dir (a host directory) and, when alone, removes the
  // leftovers. Without a directory or locks there, it does neither.
  explicit ReportLeftovers(const std::string& dir);
  ~ReportLeftovers();
  ReportLeftovers(const ReportLeftovers&) = delete;
  ReportLeftovers& operator=(const ReportLeftovers&) = delete;

 private:
  int dir_ = -1;
};
