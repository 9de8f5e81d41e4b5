// The run-time error stop and the end of a run.
#pragma once
#include <cstdint>
#include <source_location>
#include <string>

struct Pc;

// Thrown to end the run; the program entry turns it into the exit code.
struct ProgramExit {
  int code;
};

// Writes "Runtime error NNN at SSSS:OOOO." and ends the run with code NNN.
// The location is a stable pseudo-address of the calling site. The user's
// screen is not put back.
[[noreturn]] void RunError(Pc& pc, int code,
                           std::source_location where = std::source_location::current());
std::string RunErrorLine(int code, std::source_location where);
