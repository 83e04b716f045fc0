/*
 * Plays the start-up logo as a chain of timed stages. Draw runs one frame of the current stage,
 * and when that stage reports 1 it moves to the next and restarts the shared timer, so each stage
 * counts its own milliseconds from zero. Stages 0 to 3 wait, fade in the red panel, then grow the
 * bar and the arc; 4 and 5 drop the letters, keeping their landing times in landed; 6 fades in the
 * tagline and 7 holds the whole picture for a second. Logo clears, draws and presents frames until
 * the last stage ends or a key skips it.
 */
#include "screens/logo.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/globals.h"
#include "platform/input.h"
#include "platform/system.h"

std::function<void(int)> logoFrameHook;

namespace {

constexpr double kPi = 3.14159265358979323846;

void White() { plat::SetColor(255, 255, 255); }
void BarColour() { plat::SetColor(126, 145, 242); }

plat::ImageRef LoadLogoPicture(const std::string& path) {
  return plat::LoadImage(bundleDir + path, plat::kMasked);
}

}  // namespace

ATimer::ATimer() {
  start = 0;
  elapsed = 0;
  reset();
}

void ATimer::reset() {
  start = static_cast<std::int32_t>(plat::Millisecs());
  elapsed = 0;
}

int ATimer::ticks() {
  // The difference of two 32-bit readings stays right across the wrap.
  elapsed = plat::ElapsedMs(plat::Millisecs(), static_cast<std::uint32_t>(start));
  return elapsed;
}

TLogo::TLogo() {
  redImage = LoadLogoPicture("gfx/logo/czerw z cieniem.png");
  arcImage = LoadLogoPicture("gfx/logo/luk.png");
  frameImage = LoadLogoPicture("gfx/logo/biala ramka.png");
  taglineImage = LoadLogoPicture("gfx/logo/tagline.png");
  const char* names[7] = {"k", "e", "l", "v", "o", "r", "a"};
  for (int i = 0; i < 7; ++i)
    letters[i] = LoadLogoPicture(std::string("gfx/logo/") + names[i] + ".png");
  // Offsets of the seven letters from baseX; letters 0 to 3 rest 30 below baseY (at 330), letters
  // 4 to 6 rest 15 below it (at 315).
  const int offsets[7] = {20, 100, 180, 260, 380, 420, 500};
  for (int i = 0; i < 7; ++i) {
    letterX[i] = baseX + offsets[i];
    letterY[i] = baseY + (i < 4 ? 30 : 15);
  }
}

int TLogo::Draw() {
  int over = 0;
  switch (stage) {
    case 0:
      over = stage0();
      break;
    case 1:
      over = Stage1();
      break;
    case 2:
      over = Stage2();
      break;
    case 3:
      over = Stage3();
      break;
    case 4:
      over = Stage4();
      break;
    case 5:
      over = Stage5();
      break;
    case 6:
      over = Stage6();
      break;
    case 7:
      over = Stage7();
      break;
    default:
      break;
  }
  // A stage that isn't over keeps the logo on it; stages 0 to 6 hand on to the next, and only a
  // finished stage 7 returns 1.
  if (over != 1) return 0;
  if (stage >= 0 && stage <= 6) {
    NextStage();
    return 0;
  }
  return stage == 7 ? 1 : 0;
}

// Restarting the timer here gives each stage a clock from zero, and the landing times that Drop
// stores are read on that same clock.
void TLogo::NextStage() {
  ++stage;
  timer.reset();
}

void TLogo::DrawAssembled() {
  plat::SetAlpha(1);
  White();
  plat::DrawImage(redImage, baseX, baseY);
  BarColour();
  plat::DrawRect(baseX + 540, baseY, -260, 100);
  White();
  plat::DrawImage(arcImage, baseX + 11, baseY);
  plat::DrawImage(frameImage, baseX + 11, baseY);
}

void TLogo::DrawResting(int first, int last) {
  for (int i = first; i <= last; ++i) plat::DrawImage(letters[i], letterX[i], letterY[i]);
}

bool TLogo::Drop(int i, bool secondFormula) {
  if (landed[i] == -1) {
    const int t = timer.ticks();
    double y0;
    // Both formulas fall one pixel per millisecond from y = -100, less a delay: the first delays
    // letter i by 100·i^1.5 ms (letter 2 by about 283), the second by 50·(6−i)^1.5, so in stage 5
    // letter 6 falls first. Letter 0 passes its rest line of 330 at t = 431, where y is 331.
    if (!secondFormula) {
      y0 = -100 + (t - 100 * std::pow(static_cast<double>(i), 1.5));
    } else {
      const int twoT = 2 * t;
      y0 = -100 + (twoT - 100 * std::pow(static_cast<double>(6 - i), 1.5)) / 2;
    }
    const int y = static_cast<int>(y0);
    if (y > letterY[i]) landed[i] = timer.ticks();
    // On the frame it passes its rest line it is still drawn below it.
    plat::DrawImage(letters[i], letterX[i], y);
    return false;
  }
  // Two hops that shrink, one degree every 3 ms.
  const int t = timer.ticks();
  const float e = static_cast<float>((t - landed[i]) / 3);
  // The absolute value turns both halves of the sine into upward hops: at e = 90 the letter is 25
  // pixels up (30 − 4.5, truncated), and at e = 270 it is 16 up.
  const int g = static_cast<int>(std::sin(e * kPi / 180.0) * (30.0 - static_cast<double>(e) / 20));
  int y = letterY[i] - std::abs(g);
  // e passes 360 once at least 1083 ms have gone since landing; the letter then snaps to its rest
  // line and is reported settled.
  const bool settled = e > 360;
  if (settled) y = letterY[i];
  plat::DrawImage(letters[i], letterX[i], y);
  return settled;
}

// Half a second of bare background before the panel appears.
int TLogo::stage0() { return timer.ticks() > 500 ? 1 : 0; }

int TLogo::Stage1() {
  plat::SetBlend(plat::Blend::Alpha);
  const int t = timer.ticks();
  float a = static_cast<float>(t) / 500;
  const bool over = a > 1;
  if (a > 1) a = 1;
  White();
  plat::SetAlpha(a);
  plat::DrawImage(redImage, baseX, baseY);
  return over ? 1 : 0;
}

int TLogo::Stage2() {
  plat::SetBlend(plat::Blend::Alpha);
  const int t = timer.ticks();
  // w = (t/100)³ passes 529 at t = 809 (8.08³ ≈ 527.5, 8.09³ ≈ 529.5); the same value sets both
  // the bar width and the alpha.
  float w = static_cast<float>(std::pow(t / 100.0, 3));
  const bool over = w > 529;
  if (w > 529) w = 529;
  plat::SetAlpha(1);
  White();
  plat::DrawImage(redImage, baseX, baseY);
  // The bar and the white frame fade in together.
  plat::SetAlpha(w / 529);
  BarColour();
  plat::DrawRect(baseX + 540, baseY, -w, 100);
  White();
  plat::DrawImage(frameImage, baseX + 11, baseY);
  return over ? 1 : 0;
}

int TLogo::Stage3() {
  plat::SetBlend(plat::Blend::Alpha);
  const int t = timer.ticks();
  // Up to 100 ms the logarithm is not above 0 (minus infinity at 0).
  float w = static_cast<float>(200 * std::log(t / 100.0));
  if (!(w >= 0)) w = 0;
  // 200·ln(t/100) passes 529 at t = 1409, so the arc takes about 1.4 s to uncover.
  const bool over = w > 529;
  if (w > 529) w = 529;
  plat::SetAlpha(1);
  White();
  plat::DrawImage(redImage, baseX, baseY);
  BarColour();
  plat::DrawRect(baseX + 540, baseY, -260, 100);
  White();
  plat::DrawImage(arcImage, baseX + 11, baseY);
  // A second bar hides the arc right of baseX + 11 + w.
  BarColour();
  plat::DrawRect(baseX + 540, baseY, w - 529, 100);
  White();
  plat::DrawImage(frameImage, baseX + 11, baseY);
  return over ? 1 : 0;
}

int TLogo::Stage4() {
  plat::SetBlend(plat::Blend::Alpha);
  DrawAssembled();
  bool settled = true;
  // Drop comes first in the && so every letter is still moved and drawn after another has reported
  // false.
  for (int i = 0; i <= 2; ++i) settled = Drop(i, false) && settled;
  return settled ? 1 : 0;
}

int TLogo::Stage5() {
  plat::SetBlend(plat::Blend::Alpha);
  DrawAssembled();
  // Letters 0 to 2 stay at rest while letters 3 to 6 fall, right to left.
  DrawResting(0, 2);
  bool settled = true;
  for (int i = 6; i >= 3; --i) settled = Drop(i, true) && settled;
  return settled ? 1 : 0;
}

int TLogo::Stage6() {
  plat::SetBlend(plat::Blend::Alpha);
  DrawAssembled();
  DrawResting(0, 6);
  const int t = timer.ticks();
  float a = static_cast<float>(t) / 500;
  const bool over = a > 1;
  if (a > 1) a = 1;
  White();
  plat::SetAlpha(a);
  plat::DrawImage(taglineImage, baseX + 11, baseY + 110);
  return over ? 1 : 0;
}

int TLogo::Stage7() {
  plat::SetBlend(plat::Blend::Alpha);
  DrawAssembled();
  DrawResting(0, 6);
  White();
  plat::SetAlpha(1);
  plat::DrawImage(taglineImage, baseX + 11, baseY + 110);
  // Holds the finished logo for one second.
  return timer.ticks() > 1000 ? 1 : 0;
}

void Logo() {
  TLogo logo;
  // Loading the pictures does not count towards the first stage.
  logo.timer.reset();
  plat::SetClsColor(180, 200, 220);
  for (int frame = 0;; ++frame) {
    plat::Cls();
    // The frame on which the last stage ends is drawn but never presented.
    if (logo.Draw() == 1) return;
    if (plat::KeyHit(plat::kKeySpace) != 0) return;
    if (plat::KeyHit(plat::kKeyReturn) != 0) return;
    if (logoFrameHook) logoFrameHook(frame);
    plat::Flip(true);
  }
}
