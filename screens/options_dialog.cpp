/*
 * Runs the options screen. Options loads the stored settings into a TOpcje, then each frame calls
 * SprawdzStan for input and Rysuj for drawing until OK or Esc. It finally copies the slider
 * positions and the switch state to the globals, the sound engine, the display mode and the
 * options file. SprawdzStan keeps a fixed order: a mouse press acts on the hover flags and
 * highlights left by the previous frame, then those are cleared and set afresh from the mouse's
 * position now, and in keyboard mode the chosen row stays highlighted and takes the arrow keys.
 */
#include "screens/options_dialog.h"

#include "common/cursor.h"
#include "common/display_mode.h"
#include "common/globals.h"
#include "common/options.h"
#include "common/title_backdrop.h"
#include "platform/input.h"
#include "platform/system.h"
#include "screens/centred_picture.h"
#include "sound/sound_engine.h"
#include "widgets/dialogs.h"

const std::string PathBmpSfx = "gfx/options/sfx-volume.png";
const std::string PathBmpMusic = "gfx/options/music-volume.png";
const std::string PathBmpFull = "gfx/options/full-screen.png";
const std::string PathBmpOk = "gfx/options/ok.png";

std::function<void(int)> optionsFrameHook;

namespace {

struct Place {
  int dx, dy;
};
// Centres of the labels and the OK button, and the widgets' places, from
// the dialog's top-left corner.
constexpr Place kLabelPlaces[4] = {{145, 60}, {163, 115}, {150, 175}, {400, 275}};
constexpr Place kSfxSliderPlace = {375, 55};
constexpr Place kMusicSliderPlace = {375, 115};
constexpr Place kSwitchPlace = {365, 175};

}  // namespace

TOpcje::TOpcje() {
  const std::string* paths[4] = {&PathBmpSfx, &PathBmpMusic, &PathBmpFull, &PathBmpOk};
  for (int i = 0; i < 4; ++i) labels[i] = LoadCentredPicture(*paths[i], plat::kFiltered);
  // left and top already hold their member defaults here, so the effects slider is centred at
  // (675, 255).
  sfxSlider = TPrzesowak::Konstruktor(left + kSfxSliderPlace.dx, top + kSfxSliderPlace.dy);
  musicSlider = TPrzesowak::Konstruktor(left + kMusicSliderPlace.dx, top + kMusicSliderPlace.dy);
  fullScreenSwitch = TOnOff::Konstruktor(left + kSwitchPlace.dx, top + kSwitchPlace.dy);
  // Row 0 means no row is chosen yet; the first Down picks row 1 and the first Up row 4.
  item = 0;
  highlight = {};
  keyboardMode = 0;
  done = 0;
}

void TOpcje::Rysuj() {
  if (titleBackdrop) titleBackdrop->Rysuj(1);
  plat::SetColor(255, 255, 255);
  DrawDialogFrame(left, top - 20, 22, 7);
  for (int i = 0; i < 4; ++i) {
    const int c = highlight[i] != 0 ? 200 : 255;
    plat::SetColor(c, c, c);
    plat::DrawImage(labels[i], left + kLabelPlaces[i].dx, top + kLabelPlaces[i].dy);
  }
  plat::SetColor(255, 255, 255);
  sfxSlider->Rysuj();
  musicSlider->Rysuj();
  fullScreenSwitch->Rysuj();
  if (cursor) cursor->Draw();
}

void TOpcje::PushMusic() {
  if (soundEngine) soundEngine->Update(soundVol, static_cast<float>(musicSlider->position) / 100);
}

void TOpcje::SprawdzStan() {
  // 1. A press on OK, as highlighted by the previous frame.
  if (plat::MouseHit(plat::kMouseLeft) != 0 && highlight[3] != 0) done = 1;

  // 2. The held button acts on what the previous frame highlighted.
  if (plat::MouseDown(plat::kMouseLeft)) {
    // The hover flags still hold the previous frame's state, because they are cleared only further
    // down. Holding the button on plus moves one step per frame, so 100 frames take the slider
    // from 0 to 100.
    if (sfxSlider->plusHover != 0) sfxSlider->ZmienPozycje(1);
    if (sfxSlider->minusHover != 0) sfxSlider->ZmienPozycje(0);
    if (musicSlider->plusHover != 0) {
      musicSlider->ZmienPozycje(1);
      PushMusic();
    }
    if (musicSlider->minusHover != 0) {
      musicSlider->ZmienPozycje(0);
      PushMusic();
    }
    // The switch tests the mouse directly instead of using a highlight.
    if (fullScreenSwitch->SprawdzStanOn() == 1) fullScreenSwitch->state = 1;
    if (fullScreenSwitch->SprawdzStanOff() == 1) fullScreenSwitch->state = 0;
    // A drag, once started, goes on wherever the mouse goes.
    if (sfxSlider->SprawdzStanSuwaka() == 1) sfxSlider->dragging = 1;
    if (musicSlider->SprawdzStanSuwaka() == 1) musicSlider->dragging = 1;
  } else {
    // Releasing the button ends any drag.
    sfxSlider->dragging = 0;
    musicSlider->dragging = 0;
  }

  // 3. The keyboard row.
  if (plat::KeyHit(plat::kKeyDown) != 0) PrzesunKursor(1);
  if (plat::KeyHit(plat::kKeyUp) != 0) PrzesunKursor(0);

  // 4. to 9. This frame's highlights.
  ResetujWszystkie();

  if (sfxSlider->dragging != 0) {
    // While dragging, the position follows the mouse's x even off the slider.
    sfxSlider->ZmienPozycjeDoKursora();
    highlight[0] = 1;
    keyboardMode = 0;
  }
  if (musicSlider->dragging != 0) {
    musicSlider->ZmienPozycjeDoKursora();
    highlight[1] = 1;
    keyboardMode = 0;
    PushMusic();
  }

  // Each call passes byMouse 1, so hovering over a button also leaves keyboard mode.
  if (sfxSlider->SprawdzStanPlusa() == 1) ZaznaczPrzesowak(0, sfxSlider.get(), 1, 1);
  if (sfxSlider->SprawdzStanMinusa() == 1) ZaznaczPrzesowak(0, sfxSlider.get(), 0, 1);
  if (musicSlider->SprawdzStanPlusa() == 1) ZaznaczPrzesowak(1, musicSlider.get(), 1, 1);
  if (musicSlider->SprawdzStanMinusa() == 1) ZaznaczPrzesowak(1, musicSlider.get(), 0, 1);
  if (fullScreenSwitch->SprawdzStanOn() == 1) ZaznaczPrzesowak(2, nullptr, 0, 1);
  if (fullScreenSwitch->SprawdzStanOff() == 1) ZaznaczPrzesowak(2, nullptr, 0, 1);

  // A 10x10 box at the mouse over the OK picture.
  if (MouseBoxHitsPicture(labels[3], left + kLabelPlaces[3].dx, top + kLabelPlaces[3].dy, 10, 10) ==
      1) {
    highlight[3] = 1;
    keyboardMode = 0;
  } else {
    highlight[3] = 0;
  }

  // Row 0 has no label, so before the first arrow key nothing is highlighted this way.
  if (keyboardMode != 0 && item >= 1 && item <= 4) highlight[item - 1] = 1;

  if (keyboardMode == 0) return;
  // KeyDown is tested rather than KeyHit, so a held arrow steps once per frame, and the hover flag
  // it sets enlarges that button while the key is held.
  switch (item) {
    case 1:
      if (plat::KeyDown(plat::kKeyRight)) {
        ZaznaczPrzesowak(0, sfxSlider.get(), 1, 0);
        sfxSlider->ZmienPozycje(1);
      }
      if (plat::KeyDown(plat::kKeyLeft)) {
        ZaznaczPrzesowak(0, sfxSlider.get(), 0, 0);
        sfxSlider->ZmienPozycje(0);
      }
      break;
    case 2:
      if (plat::KeyDown(plat::kKeyRight)) {
        ZaznaczPrzesowak(1, musicSlider.get(), 1, 0);
        musicSlider->ZmienPozycje(1);
        PushMusic();
      }
      if (plat::KeyDown(plat::kKeyLeft)) {
        ZaznaczPrzesowak(1, musicSlider.get(), 0, 0);
        musicSlider->ZmienPozycje(0);
        PushMusic();
      }
      break;
    case 3:
      // On is the left-hand picture.
      if (plat::KeyDown(plat::kKeyRight)) fullScreenSwitch->state = 0;
      if (plat::KeyDown(plat::kKeyLeft)) fullScreenSwitch->state = 1;
      break;
    case 4:
      // A held Return or Space on the OK row closes the dialog like a click.
      if (plat::KeyDown(plat::kKeyReturn) || plat::KeyDown(plat::kKeySpace)) done = 1;
      break;
    default:
      break;
  }
}

void TOpcje::PrzesunKursor(int down) {
  // Wraps at both ends: Down from 4 goes to 1, and Up from 1 goes to 4.
  item += down != 0 ? 1 : -1;
  if (item > 4) item = 1;
  if (item < 1) item = 4;
  keyboardMode = 1;
}

void TOpcje::ZaznaczPrzesowak(int row, TPrzesowak* slider, int plus, int byMouse) {
  highlight[row] = 1;
  // Keyboard calls pass 0 here, so keyboard mode stays on.
  if (byMouse != 0) keyboardMode = 0;
  if (!slider) return;
  if (plus != 0) {
    slider->plusHover = 1;
  } else {
    slider->minusHover = 1;
  }
}

void TOpcje::ResetujWszystkie() {
  sfxSlider->Reset();
  musicSlider->Reset();
  highlight[0] = 0;
  highlight[1] = 0;
  highlight[2] = 0;
}

void Options() {
  // The dialog starts from what the file holds, not from what is in force.
  ReadOptions();
  auto dialog = std::make_unique<TOpcje>();
  // The exact product of 100 and the stored single-precision volume: 0.57
  // shows 56.
  dialog->sfxSlider->position = static_cast<int>(100.0 * static_cast<double>(soundVol));
  dialog->musicSlider->position = static_cast<int>(100.0 * static_cast<double>(musicVol));
  dialog->fullScreenSwitch->state = fullScreen;
  plat::SetBlend(plat::Blend::Alpha);
  plat::SetClsColor(0, 0, 0);

  // done is tested first, so Esc is read only while the dialog is still open.
  for (int frame = 0; dialog->done == 0 && plat::KeyHit(plat::kKeyEscape) == 0; ++frame) {
    plat::Cls();
    dialog->SprawdzStan();
    dialog->Rysuj();
    if (optionsFrameHook) optionsFrameHook(frame);
    plat::Flip();
    if (plat::AppTerminate()) plat::EndProgram(0);
  }

  // Esc keeps the changes just as OK does.
  plat::FlushKeys();
  // Dividing back loses the truncation made on entry: an untouched stored 0.57 shows as 56 and is
  // written back as 0.56.
  soundVol = static_cast<float>(dialog->sfxSlider->position) / 100;
  musicVol = static_cast<float>(dialog->musicSlider->position) / 100;
  if (soundEngine) soundEngine->Update(soundVol, musicVol);
  const int wanted = dialog->fullScreenSwitch->state;
  // The display mode is changed only when the choice differs from the stored one.
  if (wanted != fullScreen) RunGraphics(wanted, 1);
  fullScreen = wanted;
  dialog.reset();
  WriteOptions();
}
