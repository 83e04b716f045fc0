// The studio's logo assembling itself once at start-up: a red panel, a bar,
// an arc, a white frame, seven bouncing letters and the tagline.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/gfx.h"

// A millisecond stopwatch on the system clock; wraps like the clock does.
class ATimer {
 public:
  ATimer();

  void reset();
  // Milliseconds since the last reset, also kept in `elapsed`.
  int ticks();

  std::int32_t start = 0;
  std::int32_t elapsed = 0;
};

class TLogo {
 public:
  // Loads the pictures (unchecked: a missing one draws nothing).
  TLogo();
  virtual ~TLogo() = default;

  // One frame of the current stage; 1 once the last stage is over.
  virtual int Draw();
  virtual void NextStage();
  virtual int stage0();
  virtual int Stage1();
  virtual int Stage2();
  virtual int Stage3();
  virtual int Stage4();
  virtual int Stage5();
  virtual int Stage6();
  virtual int Stage7();

  ATimer timer;
  plat::ImageRef redImage;
  plat::ImageRef arcImage;
  plat::ImageRef frameImage;
  std::array<plat::ImageRef, 7> letters;
  plat::ImageRef taglineImage;
  int baseX = 242;
  int baseY = 300;
  std::array<int, 7> letterX{};
  std::array<int, 7> letterY{};
  std::array<int, 7> landed{-1, -1, -1, -1, -1, -1, -1};
  int stage = 0;

 private:
  void DrawAssembled();
  void DrawResting(int first, int last);
  // Moves letter i one frame; true once it has come to rest.
  bool Drop(int i, bool secondFormula);
};

// Plays the intro until it ends or Space or Return is hit. Leaves the clear
// colour at (180, 200, 220).
void Logo();

// Tests: called with each frame's number (from 0) just before it is
// presented.
extern std::function<void(int)> logoFrameHook;
