/*
 * Builds and draws the on/off switch from three centred pictures: the slash at (x, y), on 40 to
 * its left, and off 45 to its right and 5 lower. The picture for the current state is drawn at 1.3
 * scale, while the hit tests use the same offsets at natural size.
 */
#include "screens/on_off_switch.h"

#include "screens/centred_picture.h"

const std::string PathBmpOn = "gfx/options/on.png";
const std::string PathBmpOff = "gfx/options/off.png";
const std::string PathBmpSlash = "gfx/options/slash.png";

TOnOff::TOnOff() {
  onImage = LoadCentredPicture(PathBmpOn, plat::kMasked | plat::kFiltered);
  offImage = LoadCentredPicture(PathBmpOff, plat::kMasked | plat::kFiltered);
  slashImage = LoadCentredPicture(PathBmpSlash, plat::kMasked | plat::kFiltered);
}

std::unique_ptr<TOnOff> TOnOff::Konstruktor(int x, int y) {
  auto onOff = std::make_unique<TOnOff>();
  onOff->x = x;
  onOff->y = y;
  onOff->state = 0;
  return onOff;
}

void TOnOff::Rysuj() {
  plat::DrawImage(slashImage, x, y);
  if (state != 0) plat::SetScale(1.3f, 1.3f);
  plat::DrawImage(onImage, x - 40, y);
  plat::SetScale(1, 1);
  // Exactly one of the two pictures is enlarged, so the state reads at a glance.
  if (state == 0) plat::SetScale(1.3f, 1.3f);
  plat::DrawImage(offImage, x + 45, y + 5);
  plat::SetScale(1, 1);
}

int TOnOff::SprawdzStanOn() { return MouseBoxHitsPicture(onImage, x - 40, y, 10, 10); }

int TOnOff::SprawdzStanOff() { return MouseBoxHitsPicture(offImage, x + 45, y + 5, 10, 10); }
