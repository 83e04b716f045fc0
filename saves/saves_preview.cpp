// The full-screen preview of a saved garden, drawn as the editor draws it.
#include "common/cursor.h"
#include "common/shadowed_text.h"
#include "garden/garden.h"
#include "garden/garden_layer.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "saves/saves_manager.h"
#include "sound/sound_engine.h"
#include "widgets/main_menu.h"

namespace {

constexpr int kNext = 1;
constexpr int kPrevious = 2;
constexpr int kOpen = 3;
constexpr int kBack = 4;

}  // namespace

// Loads the selected garden into the shared garden and loops once per frame, stepping through
// saves, until open or back. On leaving the loop, the garden's objects and layer are dropped.
int TSavesManager::StartGallery() {
  if (!Selected()) return 0;
  garden->LoadObjects(Selected()->path);
  TMainMenu menu;
  menu.addSubMenu(660, 705, 140, 48, "gfx/buttons/next.png", kNext, 0);
  menu.addSubMenu(205, 705, 134, 48, "gfx/buttons/prev.png", kPrevious, 0);
  menu.addSubMenu(535, 705, 65, 47, "gfx/buttons/load.png", kOpen, 0);
  menu.addSubMenu(390, 705, 100, 47, "gfx/buttons/cancelMale.png", kBack, 0);

  const int count = static_cast<int>(saves.size());
  int result = 0;
  // Keys count while held: a held arrow steps one garden a frame.
  for (int frameNo = 0;; ++frameNo) {
    const int b = menu.Check();
    if (plat::KeyDown(plat::kKeyEscape) || b == kBack) {
      result = 0;
      break;
    }
    if (plat::KeyDown(plat::kKeyRight) || b == kNext) {
      if (soundEngine) soundEngine->PlaySfx("thumb");
      // Wraps past the ends: with 3 gardens, next from 3 goes to 1 and previous from 1 goes to 3.
      // The list cannot be empty here, since Selected() was not null on entry.
      if (++selected > count) selected = 1;
      garden->LoadObjects(Selected()->path);
    }
    if (plat::KeyDown(plat::kKeyLeft) || b == kPrevious) {
      if (soundEngine) soundEngine->PlaySfx("thumb");
      if (--selected < 1) selected = count;
      garden->LoadObjects(Selected()->path);
    }
    if (plat::KeyDown(plat::kKeyReturn) || b == kOpen) {
      result = 1;
      break;
    }
    plat::Cls();
    DrawGardenScene();
    DrawShadowedText("Name: " + Selected()->name, 50, 50, bigFont, 0, 255, 255, 255);
    menu.Draw();
    cursor->Draw();
    if (savesFrameHook) savesFrameHook(SavesScreen::Preview, frameNo);
    plat::Flip();
    if (plat::AppTerminate()) plat::EndProgram(0);
  }
  // The preview's objects come off the shared garden before the browser draws again. Flushing the
  // mouse and keys keeps the press that ended the preview from reaching the browser.
  garden->RemoveObjects(1);
  DropGardenLayer();
  plat::FlushMouse();
  plat::FlushKeys();
  return result;
}
