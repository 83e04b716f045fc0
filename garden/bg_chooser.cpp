// The background chooser: TBgManager::Run.
#include "garden/bg_chooser.h"

#include <memory>

#include "common/cursor.h"
#include "common/globals.h"
#include "common/title_backdrop.h"
#include "garden/background.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "sound/sound_engine.h"
#include "widgets/main_menu.h"

// Run calls it only when it is set.
std::function<void(int)> bgChooserFrameHook;

namespace {

// Idle shows the preview. Closing fades a cover in over it. Opening fades the cover out after the
// next layout has been loaded under it.
enum class Phase { Idle, Closing, Opening };

// The cover rectangle matches the preview drawn at scale 0.75: a 1024 by 768 scene drawn there
// fills exactly 768 by 576.
constexpr float kPreviewX = 128;
constexpr float kPreviewY = 80;
constexpr float kPreviewW = 768;
constexpr float kPreviewH = 576;

// Six horizontal pieces 128 apart run along the top (y 78) and the bottom (y 636). Five vertical
// pieces 115 apart stand at x 117 and x 866.
void DrawWoodenFrame(const plat::ImageRef& vertical, const plat::ImageRef& horizontal) {
  for (int i = 0; i < 6; ++i) plat::DrawImage(horizontal, 129 + 128 * i, 78);
  for (int i = 0; i < 6; ++i) plat::DrawImage(horizontal, 129 + 128 * i, 636);
  for (int i = 0; i < 5; ++i) plat::DrawImage(vertical, 117, 80 + 115 * i);
  for (int i = 0; i < 5; ++i) plat::DrawImage(vertical, 866, 80 + 115 * i);
}

}  // namespace

// Returns 1 on Space, Return or the load button, and 0 on Escape or cancel. Both keep current on
// the layout last shown, because browsing loads each layout through LoadBackground.
int TBgManager::Run() {
  plat::SetBlend(plat::Blend::Alpha);
  float fadeAlpha = 0;
  float coverAlpha = 0;
  int index = 0;
  bool forward = true;
  Phase phase = Phase::Idle;
  plat::TickTimer ticks(50);

  const plat::ImageRef vertical =
      plat::LoadImage(bundleDir + "gfx/frames/drewno-pion.png", plat::kMasked);
  const plat::ImageRef horizontal =
      plat::LoadImage(bundleDir + "gfx/frames/drewno-poziom.png", plat::kMasked);

  TMainMenu menu;
  menu.addSubMenu(660, 685, 140, 48, "gfx/buttons/next.png", 1, 0);
  menu.addSubMenu(205, 685, 134, 48, "gfx/buttons/prev.png", 2, 0);
  menu.addSubMenu(535, 685, 65, 47, "gfx/buttons/load.png", 3, 0);
  menu.addSubMenu(390, 685, 100, 47, "gfx/buttons/cancelMale.png", 4, 0);

  // Always starts from the first registered layout, so backgrounds must not be empty.
  // LoadBackground shows grass 0 without touching grassIndex, so grassIndex is set here to match.
  LoadBackground(backgrounds[0]->path);
  grassIndex = 0;

  for (int frame = 0;; ++frame) {
    if (fadeAlpha < 1) fadeAlpha += 0.1f;
    // The cover's alpha moves by a hundredth of the timer's ticks each frame; the timer is reset
    // when each phase starts.
    if (phase == Phase::Closing) coverAlpha += ticks.Ticks() / 100.0f;
    if (phase == Phase::Opening) coverAlpha -= ticks.Ticks() / 100.0f;

    // b is the id given to addSubMenu: 1 next, 2 previous, 3 load, 4 cancel, 0 for none.
    const int b = menu.Check();
    // A press begun outside the buttons must not fire one it slides onto.
    if (b == 0 && plat::MouseDown(plat::kMouseLeft)) plat::FlushMouse();

    // These exits are tested before any change of phase, so they work even in the middle of a
    // change.
    if (plat::KeyHit(plat::kKeySpace) || plat::KeyHit(plat::kKeyReturn) || b == 3) return 1;
    if (plat::KeyHit(plat::kKeyEscape) || b == 4) return 0;

    // Both keys are read every frame, so a press during a change is used up.
    if ((plat::KeyHit(plat::kKeyRight) || b == 1) && phase == Phase::Idle) {
      soundEngine->PlaySfx("thumb");
      ticks.Reset();
      forward = true;
      phase = Phase::Closing;
    }
    if ((plat::KeyHit(plat::kKeyLeft) || b == 2) && phase == Phase::Idle) {
      soundEngine->PlaySfx("thumb");
      ticks.Reset();
      forward = false;
      phase = Phase::Closing;
    }

    // The layout changes only under the full cover. Wrapping, with count 3: forward from 2 gives
    // 0, and back from 0 gives 2.
    if (phase == Phase::Closing && coverAlpha >= 1) {
      index += forward ? 1 : -1;
      if (index >= count) index = 0;
      if (index < 0) index = count - 1;
      LoadBackground(backgrounds[index]->path);
      coverAlpha = 1;
      ticks.Reset();
      phase = Phase::Opening;
    }
    if (phase == Phase::Opening && coverAlpha <= 0) {
      coverAlpha = 0;
      phase = Phase::Idle;
    }

    plat::Cls();
    plat::SetAlpha(1);
    plat::SetScale(1, 1);
    titleBackdrop->Rysuj(1);
    menu.Draw();

    plat::SetAlpha(fadeAlpha);
    plat::SetScale(0.75f, 0.75f);
    plat::DrawImage(image, kPreviewX, kPreviewY);
    plat::SetScale(1, 1);
    // The flat cover colour is drawn only during a change; the alpha and colour are then restored
    // for the frame and the cursor.
    if (phase != Phase::Idle) {
      plat::SetColor(189, 202, 212);
      plat::SetAlpha(coverAlpha);
      plat::DrawRect(kPreviewX, kPreviewY, kPreviewW, kPreviewH);
      plat::SetAlpha(fadeAlpha);
      plat::SetColor(255, 255, 255);
    }
    DrawWoodenFrame(vertical, horizontal);
    cursor->Draw();

    if (bgChooserFrameHook) bgChooserFrameHook(frame);
    plat::Flip(true);
    if (plat::AppTerminate()) plat::EndProgram(0);
  }
}
