// Test seam of the background chooser, whose frame loop lives in
// TBgManager::Run (garden/bg_chooser.cpp).
#pragma once

#include <functional>

// Called with each drawn frame's number (from 0) just before it is presented.
extern std::function<void(int)> bgChooserFrameHook;
