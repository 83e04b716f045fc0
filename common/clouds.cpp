/*
 * Clouds that drift right across the screen and wrap around. TChmurki keeps them in a list:
 * Przesun steps each one through Move, and Rysuj paints each at its position.
 */
#include "common/clouds.h"

#include "platform/system.h"

namespace {

// An empty image counts as 0 x 0, so a cloud without one is placed at its centre point.
int ImageWidth(const plat::ImageRef& image) { return image ? image->Width() : 0; }
int ImageHeight(const plat::ImageRef& image) { return image ? image->Height() : 0; }

}  // namespace

std::unique_ptr<TCloud> TCloud::Constructor(const plat::ImageRef& image, float stepDelay, int cx,
                                            int cy) {
  auto cloud = std::make_unique<TCloud>();
  cloud->image = image;
  cloud->stepDelay = stepDelay;
  cloud->lastStep = static_cast<std::int32_t>(plat::Millisecs());
  // Centring: a 200x100 image at (512, 300) starts at x 412, y 250.
  cloud->y = cy - ImageHeight(image) / 2;
  cloud->x = static_cast<float>(cx - ImageWidth(image) / 2);
  return cloud;
}

void TCloud::Paint() const { plat::DrawImage(image, x, static_cast<float>(y)); }

void TCloud::Move() {
  const std::uint32_t elapsed = plat::MsSince(static_cast<std::uint32_t>(lastStep));
  if (static_cast<float>(elapsed) < stepDelay) return;
  // No catching up: the time beyond the delay is dropped.
  lastStep = static_cast<std::int32_t>(plat::Millisecs());
  x += 0.1f;
  if (x >= static_cast<float>(plat::GraphicsWidth())) {
    // Once its left edge reaches the right border, the cloud restarts a full image width left of
    // the screen.
    x = static_cast<float>(-ImageWidth(image));
  }
}

void TChmurki::Rysuj() const {
  for (const auto& cloud : clouds) cloud->Paint();
}

void TChmurki::DodajChmurke(const plat::ImageRef& image, int stepDelay, int cx, int cy) {
  clouds.push_back(TCloud::Constructor(image, static_cast<float>(stepDelay), cx, cy));
}

void TChmurki::Przesun() {
  for (const auto& cloud : clouds) cloud->Move();
}
