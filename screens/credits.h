// The credits: five pages over the title backdrop, each a role above the
// people credited for it, fading in and growing slowly.
#pragma once

#include <array>
#include <functional>

#include "platform/gfx.h"

class TCredits {
 public:
  TCredits() = default;  // holds no pictures until shown
  virtual ~TCredits() = default;

  virtual void wczytajGrafe();
  virtual void Rysuj();
  // Advances the page animation by one frame.
  virtual void Update();
  // Runs the screen until a typed character, a left click or 2521 frames.
  virtual void pokaz();
  virtual void usunGrafe();

  std::array<plat::ImageRef, 9> nameImages;  // 0..4 while shown
  std::array<plat::ImageRef, 7> roleImages;  // 0..4 while shown
  int pageFrame = 0;
  int page = 0;
  float scale = 1.28f;
  // Goes above 1 in the second half of a page; drawing takes it as 1.
  float alpha = 0.4f;
};

extern TCredits* credits;

// Tests: called with each frame's number (from 1) once it is drawn, before
// the animation advances.
extern std::function<void(int)> creditsFrameHook;
