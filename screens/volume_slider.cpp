/*
 * Builds the volume slider: a track, minus and plus buttons 64 pixels either side of (x, y), and a
 * pointer drawn at x + position − 50, so positions 0 to 100 span 50 pixels left to 50 right of
 * centre. The options dialog sets the hover flags, calls the steppers and clears the flags each
 * frame through Reset.
 */
#include "screens/volume_slider.h"

#include "platform/input.h"
#include "screens/centred_picture.h"

const std::string PathBmpPlus = "gfx/options/plus.png";
const std::string PathBmpMinus = "gfx/options/minus.png";
const std::string PathBmpPoints = "gfx/options/zakres.png";
const std::string PathBmpPointer = "gfx/options/wskaznik.png";

TPrzesowak::TPrzesowak() {
  plusImage = LoadCentredPicture(PathBmpPlus, plat::kMasked | plat::kFiltered);
  minusImage = LoadCentredPicture(PathBmpMinus, plat::kMasked | plat::kFiltered | plat::kMipmapped);
  trackImage = LoadCentredPicture(PathBmpPoints, plat::kMasked | plat::kFiltered);
  pointerImage = LoadCentredPicture(PathBmpPointer, plat::kMasked | plat::kFiltered);
}

std::unique_ptr<TPrzesowak> TPrzesowak::Konstruktor(int x, int y) {
  auto slider = std::make_unique<TPrzesowak>();
  slider->x = x;
  slider->y = y;
  return slider;
}

void TPrzesowak::Rysuj() {
  plat::DrawImage(trackImage, x, y + 5);
  // A highlighted button grows about its centre.
  if (plusHover != 0) plat::SetScale(1.2f, 1.2f);
  plat::DrawImage(plusImage, x + 64, y);
  if (plusHover != 0) plat::SetScale(1, 1);
  if (minusHover != 0) plat::SetScale(1.2f, 1.2f);
  plat::DrawImage(minusImage, x - 64, y);
  if (minusHover != 0) plat::SetScale(1, 1);
  // Position 0 puts the pointer 50 left of centre, and position 100 puts it 50 right.
  plat::DrawImage(pointerImage, x + position - 50, y - 7);
}

int TPrzesowak::SprawdzStanSuwaka() {
  return MouseBoxHitsPicture(pointerImage, x + position - 50, y - 7, 10, 10);
}

int TPrzesowak::SprawdzStanPlusa() { return MouseBoxHitsPicture(plusImage, x + 64, y, 20, 20); }

int TPrzesowak::SprawdzStanMinusa() { return MouseBoxHitsPicture(minusImage, x - 64, y, 20, 20); }

// One step, held in 0..100; a held button or key repeats it every frame.
void TPrzesowak::ZmienPozycje(int up) {
  if (up != 0) {
    if (position < 100) ++position;
  } else if (position > 0) {
    --position;
  }
}

void TPrzesowak::ZmienPozycjeDoKursora() {
  // The inverse of the pointer's placement: a mouse at x + 10 gives position 60, and beyond 50
  // pixels either side the position is clamped.
  int v = plat::MouseX() - x + 50;
  if (v > 100) v = 100;
  if (v < 0) v = 0;
  position = v;
}

void TPrzesowak::Reset() {
  plusHover = 0;
  minusHover = 0;
}
