// Between the decoding threads and the loads that use their work.
#pragma once

#include <memory>
#include <string>

namespace plat {
struct Pixmap;
}

namespace plat::prefetchi {

// The decoded file when it was asked for ahead (waiting for it if it is
// being decoded); false when the caller has to decode it. Taken once.
bool Take(const std::string& path, std::shared_ptr<void>& result);

// LoadPixmap, or the pixels decoded ahead.
std::shared_ptr<Pixmap> LoadPixmapAhead(const std::string& path);

// A sound played once, decoded but not yet made ready for the device.
std::shared_ptr<void> DecodeSoundOnce(const std::string& path);

}  // namespace plat::prefetchi
