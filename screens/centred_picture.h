// Pictures of the extra screens, placed by their centres; the options
// widgets are hit by a box at the mouse.
#pragma once

#include <string>

#include "platform/gfx.h"

// bundleDir + path with its handle at its centre; null when it won't load.
plat::ImageRef LoadCentredPicture(const std::string& path, unsigned flags);

// 1 when a w x h box with its top-left corner on the mouse touches a solid
// pixel of frame 0 of `image` drawn at (x, y) at scale 1; 0 for no picture.
int MouseBoxHitsPicture(const plat::ImageRef& image, int x, int y, int w, int h);
