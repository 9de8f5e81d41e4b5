// Main menu item 2: analysis of a stored cardiogram.
#pragma once

struct Workstation;

void StartAnalysis(Workstation& ws);
