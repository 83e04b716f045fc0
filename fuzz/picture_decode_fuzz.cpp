// PNG/JPEG decoding over arbitrary bytes (thumbnails come from the network):
// never a crash, and a decoded picture is whole and within the size limit
// (the network's smaller one too, and a gallery cell's).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gfx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (plat::PixmapRef net = plat::LoadNetworkPixmap(bytes)) {
    if (net->width > plat::kNetworkPictureMaxSide || net->height > plat::kNetworkPictureMaxSide) {
      std::abort();
    }
  }
  if (plat::PixmapRef cell = plat::LoadNetworkPixmap(bytes, 192, 144)) {
    if (cell->width > 192 || cell->height > 144) std::abort();
  }
  plat::PixmapRef pm = plat::LoadPixmapFromMemory(bytes);
  if (!pm) return 0;
  if (pm->width <= 0 || pm->height <= 0 || pm->width > 8192 || pm->height > 8192) std::abort();
  if (pm->rgba.size() != static_cast<std::size_t>(pm->width) * pm->height * 4) std::abort();
  plat::ImageRef img = plat::ImageFromPixmap(*pm, plat::kMasked);
  if (!img || img->Width() != pm->width) std::abort();
  plat::ImageRectCollide(img, 0, 0, 0, 0, 0, 16, 16);
  return 0;
}
