/*
 * Holds the registered brushes, owned through unique_ptr in registration order, and the current
 * one, where null means the shovel. Blink paces a 200 ms flash off the platform clock.
 */
#include "garden/palette.h"

#include <cstdint>

#include "platform/system.h"

TPalette* palette = nullptr;

void TPalette::addBrush(const std::string& path, int id, int kind, int alternateId, int rotateId) {
  brushes.push_back(TBrush::Create(path, id, kind, alternateId, rotateId));
}

void TPalette::selectBrush(int id) {
  current = nullptr;
  // Ids below 1 always end on the shovel.
  if (id < 1) return;
  for (const auto& b : brushes) {
    if (b->id == id) {
      current = b.get();
      return;
    }
  }
}

void TPalette::alternateBrush(const TBrush* brush) {
  // An alternateId of 0 means no ring, and the current brush stays as it is.
  if (brush && brush->alternateId != 0) selectBrush(brush->alternateId);
}

int TPalette::blink() {
  if (plat::MsSince(static_cast<std::uint32_t>(lastBlink)) > 200) {
    lastBlink = static_cast<int>(plat::Millisecs());
    return 1;
  }
  return 0;
}
