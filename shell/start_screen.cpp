#include "shell/start_screen.h"

#include "common/cursor.h"
#include "common/globals.h"
#include "platform/input.h"
#include "platform/system.h"
#include "sound/sound_engine.h"

TStartScreen* sScreen = nullptr;

const std::string PathBmpSSFrame = "gfx/startscreen/podklad.png";
const std::string PathBmpSSBtNew = "gfx/startscreen/newgarden.png";
const std::string PathBmpSSBtNew2 = "gfx/startscreen/newgarden2.png";
const std::string PathBmpSSBtMyGardens = "gfx/startscreen/mygardens.png";
const std::string PathBmpSSBtMyGardens2 = "gfx/startscreen/mygardens2.png";
const std::string PathBmpSSBtOptions = "gfx/startscreen/options.png";
const std::string PathBmpSSBtOptions2 = "gfx/startscreen/options2.png";
const std::string PathBmpSSBtExit = "gfx/startscreen/exit.png";
const std::string PathBmpSSBtExit2 = "gfx/startscreen/exit2.png";

namespace {

void PlayButtonEffect() {
  if (soundEngine) soundEngine->PlaySfx("przycisk");
}

plat::ImageRef LoadCentred(const std::string& path) {
  auto image = plat::LoadImage(bundleDir + path, plat::kMasked);
  if (image) image->MidHandle();
  return image;
}

}  // namespace

std::unique_ptr<TPrzycisk> TPrzycisk::Konstruktor(const std::string& normalPath,
                                                  const std::string& highlightPath, int cx, int cy,
                                                  int code) {
  auto button = std::make_unique<TPrzycisk>();
  button->cx = cx;
  button->cy = cy;
  button->code = code;
  button->highlighted = 0;
  button->normalImage = LoadCentred(normalPath);
  button->highlightImage = LoadCentred(highlightPath);
  return button;
}

int TPrzycisk::SprawdzZaznaczenieMyszka() {
  // A button without its normal picture has no hover area.
  bool over = false;
  if (normalImage) {
    const int halfW = normalImage->Width() / 2;
    const int halfH = normalImage->Height() / 2;
    const int mx = plat::MouseX();
    const int my = plat::MouseY();
    over = mx > cx - halfW && mx < cx + halfW && my > cy - halfH + 5 && my < cy + halfH;
  }
  if (over) {
    if (highlighted == 0) PlayButtonEffect();
    highlighted = 1;
  } else {
    highlighted = 0;
  }
  return highlighted;
}

void TPrzycisk::SprawdzZaznaczenieKursorem(int selection) {
  highlighted = selection == code ? 1 : 0;
}

void TPrzycisk::Rysuj() {
  plat::DrawImage(highlighted != 0 ? highlightImage : normalImage, static_cast<float>(cx),
                  static_cast<float>(cy));
}

TStartScreen::TStartScreen() {
  frameImage = plat::LoadImage(bundleDir + PathBmpSSFrame, plat::kAutoImageFlags);
  titleImage = plat::LoadImage(bundleDir + "gfx/startscreen/floravia.png",
                               plat::kMasked | plat::kFiltered | plat::kMipmapped);
  if (titleImage) titleImage->MidHandle();

  buttons.push_back(TPrzycisk::Konstruktor(PathBmpSSBtNew, PathBmpSSBtNew2, 500, 230, 1));
  buttons.push_back(
      TPrzycisk::Konstruktor(PathBmpSSBtMyGardens, PathBmpSSBtMyGardens2, 500, 315, 2));
  buttons.push_back(TPrzycisk::Konstruktor("gfx/startscreen/onlineGallery.png",
                                           "gfx/startscreen/onlineGallery2.png", 500, 400, 3));
  buttons.push_back(TPrzycisk::Konstruktor(PathBmpSSBtOptions, PathBmpSSBtOptions2, 500, 490, 4));
  buttons.push_back(TPrzycisk::Konstruktor("gfx/startscreen/moreGames.png",
                                           "gfx/startscreen/moreGames2.png", 500, 568, 5));
  buttons.push_back(TPrzycisk::Konstruktor("gfx/startscreen/credits.png",
                                           "gfx/startscreen/credits2.png", 500, 643, 6));
  buttons.push_back(TPrzycisk::Konstruktor(PathBmpSSBtExit, PathBmpSSBtExit2, 500, 715, 7));
}

void TStartScreen::Rysuj(int backdropOnly) {
  TTitleBackdrop::Rysuj(backdropOnly);
  if (backdropOnly != 0) return;
  plat::SetScale(3.1f, 5.51f);
  plat::DrawImage(frameImage, 314, 120);
  plat::SetScale(1, 1);
  plat::DrawImage(titleImage, 512, 120);
  for (const auto& button : buttons) button->Rysuj();
  if (cursor) cursor->Draw();
}

void TStartScreen::PrzesunKursor(int up) {
  PlayButtonEffect();
  const int count = static_cast<int>(buttons.size());
  if (up != 0) {
    selection = selection > 1 ? selection - 1 : count;
  } else {
    selection = selection < count ? selection + 1 : 1;
  }
}

void TStartScreen::SprawdzPrzyciski() {
  for (const auto& button : buttons) {
    if (button->SprawdzZaznaczenieMyszka() != 0) selection = 0;
  }
  if (selection != 0) {
    for (const auto& button : buttons) button->SprawdzZaznaczenieKursorem(selection);
  }
}

int TStartScreen::Run() {
  int result = 0;
  while (result == 0) {
    if (plat::KeyHit(plat::kKeyDown)) PrzesunKursor(0);
    if (plat::KeyHit(plat::kKeyUp)) PrzesunKursor(1);
    SprawdzPrzyciski();
    // Polled in this order; the first press found stops the polling.
    const bool pressed = plat::MouseHit(plat::kMouseLeft) != 0 ||
                         plat::KeyHit(plat::kKeySpace) != 0 || plat::KeyHit(plat::kKeyReturn) != 0;
    if (pressed) {
      for (const auto& button : buttons) {
        if (button->highlighted != 0) result = button->code;
      }
    }
    plat::Cls();
    Rysuj(0);
    plat::Flip();
    if (plat::AppTerminate()) plat::EndProgram(0);
  }
  return result;
}
