/*
 * Builds a button from a picture strip under bundleDir and, once a frame, tests the mouse against
 * cell 1 pixel by pixel. Entering plays a sound, and a held left button calls onClick and returns
 * the id. Draw puts the optional cell 2 under cell 0 or 1.
 */
#include "widgets/button.h"

#include "common/globals.h"
#include "platform/input.h"
#include "platform/system.h"
#include "sound/sound_engine.h"
#include "widgets/collide.h"

std::unique_ptr<TButton> TButton::Create(int x, int y, int w, int h, const std::string& path,
                                         int id, int threeFrames) {
  auto b = std::make_unique<TButton>();
  b->x = x;
  b->y = y;
  b->id = id;
  b->threeFrames = threeFrames;
  b->image = plat::LoadAnimImage(bundleDir + path, w, h, 0, threeFrames != 0 ? 3 : 2,
                                 plat::kAutoImageFlags);
  if (!b->image) plat::Notify("Nie mozna zaladowac " + path);
  return b;
}

int TButton::Check() {
  if (visible == 0 || enabled == 0) return 0;
  const int mx = plat::MouseX();
  const int my = plat::MouseY();
  // A 10x10 box centred on the cursor, so the cursor need not sit exactly on a solid pixel.
  if (!CursorBoxHitsImage(image, 1, x, y, mx - 5, my - 5, 10, 10)) {
    over = 0;
    return 0;
  }
  // over stays 1 while the cursor stays on, so the sound plays once per entry.
  if (over == 0) onMouseOver();
  over = 1;
  if (!plat::MouseDown(plat::kMouseLeft)) return 0;
  onClick();
  // One press fires once.
  plat::FlushMouse();
  return id != 0 ? id : -1;
}

void TButton::onClick() {}

void TButton::onMouseOver() {
  if (soundEngine) soundEngine->PlaySfx("przycisk");
}

void TButton::Draw() {
  plat::SetBlend(plat::Blend::Alpha);
  plat::SetAlpha(1);
  if (!image || visible == 0) return;
  if (threeFrames != 0) plat::DrawImage(image, x, y, 2);
  plat::DrawImage(image, x, y, over != 0 ? 1 : 0);
}
