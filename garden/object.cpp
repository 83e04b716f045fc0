/*
 * Places, draws, orders and hit-tests one garden object. Sums are done in 64 bits and saturated
 * back to int, so centring or bottom edges far off screen can't overflow. An object with no brush
 * counts as zero-sized and draws nothing.
 */
#include "garden/object.h"

#include <cstdint>
#include <limits>

#include "platform/input.h"
#include "widgets/collide.h"

namespace {

int Saturate(std::int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// y + Height() can pass INT_MAX, hence the 64-bit sum.
std::int64_t Bottom(const TObject& o) { return static_cast<std::int64_t>(o.y) + o.Height(); }

}  // namespace

TObject TObject::Create(int cx, int cy, TBrush* b) {
  TObject o;
  o.brush = b;
  // The brush is set first so Width() sees it. With cx 100 and width 41, 41/2 is 20, so x is 80.
  o.x = Saturate(static_cast<std::int64_t>(cx) - o.Width() / 2);
  o.y = Saturate(static_cast<std::int64_t>(cy) - o.Height() / 2);
  return o;
}

int TObject::CentreX() const { return Saturate(static_cast<std::int64_t>(x) + Width() / 2); }
int TObject::CentreY() const { return Saturate(static_cast<std::int64_t>(y) + Height() / 2); }

void TObject::paintObject(int shadowPass) const {
  plat::SetBlend(plat::Blend::Alpha);
  plat::SetAlpha(1.0f);
  // Blend and alpha are set before this check, so even an object with no brush leaves alpha
  // blending at 1.
  if (!brush) return;
  const plat::ImageRef& pic = shadowPass ? brush->shadow : brush->image;
  if (pic) plat::DrawImage(pic, static_cast<float>(x), static_cast<float>(y), 0);
}

int TObject::CompareObjects(const TObject& a, const TObject& b) {
  const bool pa = a.IsPath();
  const bool pb = b.IsPath();
  // Two path tiles compare equal; their order is left to the sort.
  if (pa && pb) return 0;
  if (pa) return -1;
  if (pb) return 1;
  const std::int64_t d = Bottom(a) - Bottom(b);
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

int TObject::CollideWithCursor() const {
  if (!brush || !brush->image) return 0;
  const std::int64_t mx = plat::MouseX();
  const std::int64_t my = plat::MouseY();
  // The bounds are strict, so a mouse on the picture's left or top edge pixel misses.
  if (!(x < mx && mx < static_cast<std::int64_t>(x) + Width())) return 0;
  if (!(y < my && my < static_cast<std::int64_t>(y) + Height())) return 0;
  // Only within the box is the 1×1 cursor box tested against the picture's pixels.
  return CursorBoxHitsImage(brush->image, 0, x, y, static_cast<int>(mx), static_cast<int>(my), 1, 1)
             ? 1
             : 0;
}
