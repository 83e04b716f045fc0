/*
 * The alternate edition's entry point; RunGame's status becomes the exit code.
 */
#include "shell/game.h"

int main() { return RunGame(Edition::Alt); }
