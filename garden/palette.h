// Every registered brush and the one being painted with.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "garden/brush.h"

class TPalette {
 public:
  int lastBlink = 0;                             // clock reading of the last blink that answered 1
  std::vector<std::unique_ptr<TBrush>> brushes;  // registration order
  TBrush* current = nullptr;                     // null: the shovel

  void addBrush(const std::string& path, int id, int kind, int alternateId, int rotateId);
  // First brush with that id, or none (also for ids below 1).
  void selectBrush(int id);
  // Steps a path tile to the next one of its ring.
  void alternateBrush(const TBrush* brush);
  // 1 when more than 200 ms passed since the last 1.
  int blink();
};

extern TPalette* palette;
