// Main menu item 3: the cardiogram replayed as a moving trace.
#pragma once

struct Workstation;

void StartReplay(Workstation& ws);
// The replay of the loaded trace, from opening the graphics screen to
// closing it after a key.
void ReplayTrace(Workstation& ws);
