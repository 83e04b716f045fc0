#include "widgets/collide.h"

#include <algorithm>

bool CursorBoxHitsImage(const plat::ImageRef& image, int frame, int x, int y, int boxLeft,
                        int boxTop, int boxWidth, int boxHeight) {
  if (!image || frame < 0 || frame >= image->Frames()) return false;
  // Only the part of the box that lies on the cell can hit.
  const int x0 = std::max(boxLeft, x);
  const int y0 = std::max(boxTop, y);
  const int x1 = std::min(boxLeft + boxWidth, x + image->Width());
  const int y1 = std::min(boxTop + boxHeight, y + image->Height());
  for (int py = y0; py < y1; ++py) {
    for (int px = x0; px < x1; ++px) {
      if (image->Solid(frame, px - x, py - y)) return true;
    }
  }
  return false;
}
