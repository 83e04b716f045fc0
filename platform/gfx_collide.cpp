// Pixel-exact collisions in software: no display needed.
#include <algorithm>
#include <cmath>

#include "platform/gfx_internal.h"

namespace plat {

namespace {

// Top-left of a picture whose handle lands on (x, y), on the pixel grid.
void TopLeft(const Image& image, float x, float y, int& left, int& top) {
  left = static_cast<int>(std::floor(x - image.HandleX()));
  top = static_cast<int>(std::floor(y - image.HandleY()));
}

bool Usable(const ImageRef& image, int frame) {
  return image && frame >= 0 && frame < image->Frames() && image->Width() > 0 &&
         image->Height() > 0;
}

}  // namespace

bool ImageRectCollide(const ImageRef& image, int frame, float x, float y, float rx, float ry,
                      float rw, float rh) {
  if (!Usable(image, frame)) return false;
  if (rw < 0) {
    rx += rw;
    rw = -rw;
  }
  if (rh < 0) {
    ry += rh;
    rh = -rh;
  }
  if (rw <= 0 || rh <= 0) return false;
  int left, top;
  TopLeft(*image, x, y, left, top);
  // Pixels whose square [px, px+1) overlaps the rectangle.
  int x0 = std::max(0, static_cast<int>(std::floor(rx)) - left);
  int y0 = std::max(0, static_cast<int>(std::floor(ry)) - top);
  int x1 = std::min(image->Width(), static_cast<int>(std::ceil(rx + rw)) - left);
  int y1 = std::min(image->Height(), static_cast<int>(std::ceil(ry + rh)) - top);
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px)
      if (image->Solid(frame, px, py)) return true;
  return false;
}

bool ImagesCollide(const ImageRef& a, float ax, float ay, int aframe, const ImageRef& b, float bx,
                   float by, int bframe) {
  if (!Usable(a, aframe) || !Usable(b, bframe)) return false;
  int al, at, bl, bt;
  TopLeft(*a, ax, ay, al, at);
  TopLeft(*b, bx, by, bl, bt);
  // The overlap of the two rectangles, in screen pixels.
  int x0 = std::max(al, bl), y0 = std::max(at, bt);
  int x1 = std::min(al + a->Width(), bl + b->Width());
  int y1 = std::min(at + a->Height(), bt + b->Height());
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (a->Solid(aframe, x - al, y - at) && b->Solid(bframe, x - bl, y - bt)) return true;
  return false;
}

}  // namespace plat
