// A placeable kind of garden object and its three pictures.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx.h"

enum BrushKind : int { Path = 1, Flower = 2, Plant = 3, Figure = 4, Fountain = 5 };

class TBrush {
 public:
  plat::ImageRef image;   // null when it failed to load
  plat::ImageRef shadow;  // empty picture for a Path brush
  plat::ImageRef mask;    // the picture itself for a Path brush
  int id = 0;
  int alternateId = 0;  // next tile of a path ring, 0 for none
  int rotateId = 0;
  int kind = 0;

  // Loads bundleDir + path + ".png" (and "-sh.png", "-col.png" unless a
  // Path); reports each missing picture and returns the brush anyway.
  static std::unique_ptr<TBrush> Create(const std::string& path, int id, int kind, int alternateId,
                                        int rotateId);

  // A brush missing any picture is never placed.
  bool Usable() const { return image && shadow && mask; }
  int Width() const { return image ? image->Width() : 0; }
  int Height() const { return image ? image->Height() : 0; }
};
