// The game's own mouse pointer, drawn last in a frame by the menu screens.
#pragma once

#include "platform/gfx.h"

class TCursor {
 public:
  // Loads the pointer picture; reports a failure and goes on without it.
  TCursor();
  virtual ~TCursor() = default;
  // The picture's hot spot on the mouse, in the drawing state in force.
  virtual void Draw();

  plat::ImageRef image;
};

extern TCursor* cursor;
