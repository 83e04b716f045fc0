// The drifting clouds of the title backdrop.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx.h"

class TCloud {
 public:
  // Centred on (cx, cy), stamped with the clock's reading.
  static std::unique_ptr<TCloud> Constructor(const plat::ImageRef& image, float stepDelay, int cx,
                                             int cy);
  void Paint() const;
  // At most one step of 0.1 px per call, once stepDelay ms have passed.
  void Move();

  plat::ImageRef image;  // shared, not owned
  float stepDelay = 0.0f;
  int y = 0;
  std::int32_t lastStep = 0;
  float x = 0.0f;
};

class TChmurki {
 public:
  void Rysuj() const;
  void DodajChmurke(const plat::ImageRef& image, int stepDelay, int cx, int cy);
  void Przesun();

  std::vector<std::unique_ptr<TCloud>> clouds;  // in the order added
};
