// One placed garden object.
#pragma once

#include "garden/brush.h"

class TObject {
 public:
  int x = 0;  // top-left of the placed picture
  int y = 0;
  TBrush* brush = nullptr;  // owned by the palette

  // Centred on (cx, cy); saturates instead of overflowing far off screen.
  static TObject Create(int cx, int cy, TBrush* b);
  // Picture (shadowPass 0) or shadow at (x, y), alpha blended at alpha 1.
  void paintObject(int shadowPass) const;
  // Depth order: path tiles first, then by bottom edge. Only the sign counts.
  static int CompareObjects(const TObject& a, const TObject& b);
  // The mouse over an opaque pixel of the picture.
  int CollideWithCursor() const;

  int Width() const { return brush ? brush->Width() : 0; }
  int Height() const { return brush ? brush->Height() : 0; }
  int CentreX() const;
  int CentreY() const;
  bool IsPath() const { return brush && brush->kind == Path; }
};
