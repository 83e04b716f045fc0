// The garden editor screen.
#pragma once

#include <functional>
#include <string>

// Where the online gallery stores a downloaded garden, relative to
// myDocsFolder. Saved from the editor it always gets a base of its own.
inline const std::string kDownloadedGarden = "data/temp";

// Runs the editor until the player leaves it: the empty name starts a new
// garden through the background chooser, any other is a garden file
// relative to myDocsFolder. Always 0.
int StartGarden(const std::string& fileName);

// Test seam: called with each drawn frame's number (from 0) just before it
// is presented.
extern std::function<void(int)> editorFrameHook;
