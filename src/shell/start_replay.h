// Main menu item 3: the cardiogram replayed as a moving trace.
#pragma once

struct Workstation;

void StartReplay(Workstation& ws);
