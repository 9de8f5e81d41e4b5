// The schematic heart cycle that tells the user what each measurement means.
#pragma once

struct Pc;

// Draws in the current colour; leaves the line style solid and one pixel wide.
void DrawReferenceDiagram(Pc& pc);
