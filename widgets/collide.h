// Pixel-exact hit test of a box against one cell of a picture.
#pragma once

#include "platform/gfx.h"

// True when the box covers at least one solid pixel (alpha >= 128) of cell
// `frame` placed with its top-left corner at (x, y). A null picture hits
// nothing.
bool CursorBoxHitsImage(const plat::ImageRef& image, int frame, int x, int y, int boxLeft,
                        int boxTop, int boxWidth, int boxHeight);
