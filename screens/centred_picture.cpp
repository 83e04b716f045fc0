/*
 * Loads pictures with their handle at the centre, and tests a mouse box against one by turning the
 * centred drawing position back into the top-left corner that the pixel test works from.
 */
#include "screens/centred_picture.h"

#include <cmath>

#include "common/globals.h"
#include "platform/input.h"
#include "widgets/collide.h"

plat::ImageRef LoadCentredPicture(const std::string& path, unsigned flags) {
  auto image = plat::LoadImage(bundleDir + path, flags);
  if (image) image->MidHandle();
  return image;
}

int MouseBoxHitsPicture(const plat::ImageRef& image, int x, int y, int w, int h) {
  if (!image) return 0;
  // Where drawing at (x, y) puts the picture's top-left pixel.
  const int left = static_cast<int>(std::floor(x - image->HandleX()));
  const int top = static_cast<int>(std::floor(y - image->HandleY()));
  return CursorBoxHitsImage(image, 0, left, top, plat::MouseX(), plat::MouseY(), w, h) ? 1 : 0;
}
