// Main menu item 2: analysis of a stored cardiogram.
#pragma once

struct Workstation;
struct CurrentDateParts;

void StartAnalysis(Workstation& ws);
// The analysis of the loaded cardiogram, from the patient form on.
void AnalyseCardiogram(Workstation& ws, const CurrentDateParts& parts);
