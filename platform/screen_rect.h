// A rectangle of screen pixels, half-open: what a kept picture redraws when
// only part of the screen changed.
#pragma once

#include <algorithm>
#include <vector>

namespace plat {

struct ScreenRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
  // Overlapping or sharing an edge.
  bool Touches(const ScreenRect& r) const {
    return x0 <= r.x1 && r.x0 <= x1 && y0 <= r.y1 && r.y0 <= y1;
  }
  // Grows to hold r as well.
  void Add(const ScreenRect& r) {
    if (r.Empty()) return;
    if (Empty()) {
      *this = r;
      return;
    }
    x0 = std::min(x0, r.x0);
    y0 = std::min(y0, r.y0);
    x1 = std::max(x1, r.x1);
    y1 = std::max(y1, r.y1);
  }
  long long Area() const { return Empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
};

// Adds r to rects; rectangles it touches become one with it, so that no
// pixel is redrawn twice.
inline void AddMerged(std::vector<ScreenRect>& rects, ScreenRect r) {
  if (r.Empty()) return;
  for (size_t k = 0; k < rects.size();) {
    if (rects[k].Touches(r)) {
      r.Add(rects[k]);
      rects.erase(rects.begin() + static_cast<long>(k));
      k = 0;
    } else {
      ++k;
    }
  }
  rects.push_back(r);
}

}  // namespace plat
