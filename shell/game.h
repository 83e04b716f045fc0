// The program's entry: start-up, then the main loop.
#pragma once

#include "shell/edition.h"

// Runs the game; returns the exit status.
int RunGame(Edition edition);
