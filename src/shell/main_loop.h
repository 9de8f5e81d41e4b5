// The program entry and its outermost loop.
#pragma once

struct Pc;
struct Workstation;
class AnalysisSink;

// Runs the workstation on a PC from start-up to exit and returns the exit
// code: 0 on a normal end, the run-time error number, or 255 after Ctrl-Break.
// analyses, when given, hears of every analysis whose report was written.
int RunWorkstation(Pc& pc, AnalysisSink* analyses = nullptr);
void StartUp(Workstation& ws);
void MainLoop(Workstation& ws);
