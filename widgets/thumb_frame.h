// The eight-piece frame drawn around a thumbnail: blue at rest, pink when
// selected. The saves browser and the online gallery share it.
#pragma once

#include <array>
#include <string>

#include "platform/gfx.h"

// Pieces in the order lg, gora, pg, prawo, pd, dol, ld, lewo.
using ThumbFrame = std::array<plat::ImageRef, 8>;

// "gfx/frames/thumb-" + colour + "-" + piece + ".png" under bundleDir,
// masked and unchecked: a missing piece is simply not drawn.
ThumbFrame LoadThumbFrame(const std::string& colour);

// Around a w x h thumbnail at (x, y), with t tiles along the top and bottom
// edges and l down each side. Corners first, then the tiles, unscaled, in
// the drawing state in force.
void DrawThumbFrame(const ThumbFrame& frame, int x, int y, int w, int h, int t, int l);
