// Opening the 1024x768 display full screen or in a window.
#pragma once

#include <vector>

#include "platform/gfx.h"

// The display opened last.
extern plat::DisplayHandle graph;
// 1 while the display is full screen (the "floravia" edition keeps it).
extern int whatScreenMode;

// The depth for full screen: 16 or 8 when an 800x600 mode of that depth is
// listed, else 0 (a window).
int FullScreenDepth(const std::vector<plat::DisplayMode>& modes);
// No display at all (no X server, no OpenGL) ends the program with status 1
// and the reason on the error output.
void RunGraphics(int fullScreen, int closeFirst);
// Back to a window from full screen, without touching the option.
void switchToWindowed();
