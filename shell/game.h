// The program's entry: start-up, then the main loop.
#pragma once

#include <string>

#include "common/edition.h"

// The portal id sent with the more-games page; set by RunGame per edition.
extern std::string portal;

// Runs the game; returns the exit status.
int RunGame(Edition edition);

// The start-up alone, up to the main loop (the intro only when asked).
void StartUp(bool playIntro);
// Runs the title screen and the chosen screens until the program ends.
[[noreturn]] void MainLoop();
