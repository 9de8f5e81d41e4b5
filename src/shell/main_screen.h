// The main screen, its menu and the board message.
#pragma once

struct Workstation;

void ResetMeasurementState(Workstation& ws);
void DrawMainScreen(Workstation& ws);
// Returns the menu result: 0 for Esc or the item number.
int RunMainMenu(Workstation& ws);
void ShowBoardMessage(Workstation& ws);
