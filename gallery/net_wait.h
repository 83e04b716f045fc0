// What the player can do while the game waits on the gallery.
#pragma once

// The stop of every network wait the player sits through (a plat::NetStop):
// takes in the window's events, ends the program at a close request as any
// screen does, and gives the wait up at a press of Esc, so the request
// fails. The press is left for the screen, whose own Esc then leaves it.
bool PlayerStopsWait();
