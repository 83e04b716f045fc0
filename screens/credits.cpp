#include "screens/credits.h"

#include <string>

#include "common/title_backdrop.h"
#include "platform/input.h"
#include "screens/centred_picture.h"

TCredits* credits = nullptr;
std::function<void(int)> creditsFrameHook;

namespace {

const char* const kRolePaths[5] = {"gfx/credits/team leader.png", "gfx/credits/programming.png",
                                   "gfx/credits/graphics.png", "gfx/credits/music sfx.png",
                                   "gfx/credits/special t to.png"};

}  // namespace

void TCredits::wczytajGrafe() {
  for (int i = 0; i < 5; ++i) {
    nameImages[i] =
        LoadCentredPicture("gfx/credits/person" + std::to_string(i + 1) + ".png", plat::kFiltered);
  }
  for (int i = 0; i < 5; ++i) roleImages[i] = LoadCentredPicture(kRolePaths[i], plat::kFiltered);
}

void TCredits::Rysuj() {
  if (titleBackdrop) titleBackdrop->Rysuj(1);
  plat::SetScale(scale, scale);
  plat::SetBlend(plat::Blend::Alpha);
  plat::SetAlpha(alpha);
  if (page >= 0 && page <= 4) {
    // Centred handles: both grow about their centres.
    plat::DrawImage(roleImages[page], 512, 320);
    plat::DrawImage(nameImages[page], 512, 380);
  }
  plat::SetScale(1, 1);
}

void TCredits::Update() {
  ++pageFrame;
  alpha += 0.005f;
  scale += 0.001f;
  if (pageFrame > 240) {
    pageFrame = 0;
    alpha = 0.4f;
    scale = 1.28f;
    ++page;
    if (page > 4) page = 0;
  }
}

void TCredits::pokaz() {
  // pageFrame, alpha and scale go on from where the last showing stopped.
  page = 0;
  // Space or Return that chose the credits on the title screen is still
  // queued as a character; it must not end them at once.
  plat::FlushChars();
  wczytajGrafe();
  // Not cleared: the backdrop covers the last frame.
  for (int frame = 1;; ++frame) {
    Rysuj();
    if (creditsFrameHook) creditsFrameHook(frame);
    Update();
    plat::Flip();
    if (plat::GetChar() != 0) break;
    if (plat::MouseHit(plat::kMouseLeft) != 0) break;
    if (frame > 2520) break;
  }
  usunGrafe();
}

void TCredits::usunGrafe() {
  for (auto& image : nameImages) image.reset();
  for (auto& image : roleImages) image.reset();
}
