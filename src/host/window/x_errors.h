// How the window takes the X server's errors.
#pragma once

// Lets an event sent to a window that no longer exists pass: any other X
// error still ends the program as Xlib does. To be called before SDL starts,
// which keeps the handler it finds and puts it back when it quits.
void TolerateSendsToGoneWindows();
