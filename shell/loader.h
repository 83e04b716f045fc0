// The loading screen shown while start-up registers the game's content.
#pragma once

#include "platform/gfx.h"

class TLoader {
 public:
  // Loads the picture and the caption font; needs no open display.
  TLoader();
  virtual ~TLoader() = default;

  // Draws the screen for the current progress; presents nothing.
  virtual void rysuj();
  virtual void add();
  // One step: add, draw, present.
  virtual void Update();

  int progress = 0;
  int total = 19;
  plat::ImageRef image;
  plat::FontRef font;
};

extern TLoader* loader;
