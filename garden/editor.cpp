#include "garden/editor.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "common/current_garden.h"
#include "common/globals.h"
#include "common/options.h"
#include "common/strings.h"
#include "garden/background.h"
#include "garden/garden.h"
#include "garden/garden_layer.h"
#include "garden/help.h"
#include "garden/palette.h"
#include "garden/save_as_box.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "sound/sound_engine.h"
#include "widgets/dialogs.h"
#include "widgets/kvl_button.h"
#include "widgets/main_menu.h"
#include "widgets/notice_dialog.h"

std::function<void(int)> editorFrameHook;

namespace {

constexpr std::uint32_t kAmbientIntervalMs = 5000;

// "gfx/backgrounds/plaza" gives "plaza".
std::string BackgroundKey() {
  std::string key = bgManager->current ? bgManager->current->path : std::string();
  const size_t slash = key.rfind('/');
  if (slash != std::string::npos) key = key.substr(slash + 1);
  const size_t dot = key.rfind('.');
  if (dot != std::string::npos) key = key.substr(0, dot);
  return key;
}

const char* MusicFor(const std::string& key) {
  if (key == "plaza" || key == "market" || key == "plac") return "muzyka3";
  return "muzyka2";
}

std::string AmbientPackFor(const std::string& key) {
  if (key == "wiocha") return "wioska";
  if (key == "plaza" || key == "market" || key == "plac") return key;
  return "parki";
}

// Saves under the name the box holds; false when the garden file could not
// be written.
bool SaveNamedGarden(const std::string& fileName) {
  if (fileName.empty()) currentGarden->currentName.clear();
  // A gallery garden always gets a base of its own, so that saving two
  // downloads under their own names never overwrites the first.
  if (saveAsBox->text != currentGarden->currentName || fileName == kDownloadedGarden) {
    return garden->SaveObjects(saveAsBox->text, "") == 0;
  }
  return garden->SaveObjects(saveAsBox->text, WithoutExtension(fileName)) == 0;
}

}  // namespace

int StartGarden(const std::string& fileName) {
  plat::FlushMouse();
  if (fileName.empty()) {
    saveAsBox->text.clear();
    if (bgManager->Run() == 0) return 0;
  } else {
    saveAsBox->text = currentGarden->currentName;
    garden->LoadObjects(fileName);
  }

  const std::string key = BackgroundKey();
  soundEngine->PlayMusic(MusicFor(key));

  int running = 1;
  int saving = 0;
  int noClickYet = 1;
  // Shown when saving failed (full disk, read-only folder), until its OK.
  std::unique_ptr<TNoticeDialog> failedSave;
  std::uint32_t lastAmbient = plat::Millisecs();
  paletteMenu->hideAllSubmenuButtons();

  for (int frame = 0; running != 0; ++frame) {
    if (plat::MsSince(lastAmbient) > kAmbientIntervalMs) {
      soundEngine->PlaySoundPack(AmbientPackFor(key));
      lastAmbient = plat::Millisecs();
    }
    if (plat::MouseDown(plat::kMouseLeft)) noClickYet = 0;

    plat::Cls();
    DrawGardenScene();
    paletteMenu->Draw();
    gardenMenu->Draw();
    if (palette->current != nullptr) reseter->Draw();
    dialogList->Draw();
    if (helpShow != 0 && noClickYet == 1) help->Draw();
    if (saving == 1) saveAsBox->Draw();
    if (failedSave) failedSave->Draw();
    garden->DrawCoursor();
    if (editorFrameHook) editorFrameHook(frame);
    plat::Flip();

    const int answer = dialogList->Check();
    if (answer == 1) {
      saving = 1;
      // Space and Return pressed while editing or choosing the layout are
      // still queued as characters: they must not start the name.
      plat::FlushChars();
    }
    if (answer == -1) running = 0;
    if (answer == 2) garden->RemoveObjects(1);

    if (dialogList->current != nullptr) continue;
    if (failedSave) {
      // Back to editing, the garden as it was, to try again.
      if (failedSave->Check() != 0) failedSave.reset();
      continue;
    }
    if (saving == 1) {
      if (saveAsBox->check() == 0) {
        if (SaveNamedGarden(fileName)) {
          running = 0;
        } else {
          saving = 0;
          failedSave = std::make_unique<TNoticeDialog>(
              std::vector<std::string>{"The garden could not be saved:", garden->saveFailure});
        }
      }
      continue;
    }

    const int d = paletteMenu->Check();
    if (d <= -100 && bgManager->SetGrass(-d - 100, 0) != 0) soundEngine->PlaySfx("trawa");
    if (d > 0) palette->selectBrush(d);
    // A submenu head or a grass choice leaves the player with the shovel.
    if (d < 0) palette->selectBrush(0);

    const int e = gardenMenu->Check();
    if (e != 0) {
      dialogList->ShowDialog(e);
      palette->selectBrush(0);
      // The button took the press that would have closed the help, and the
      // help is drawn over dialogs: the question would be answered unseen.
      noClickYet = 0;
    }
    if (palette->current != nullptr && reseter->State() != 0) palette->selectBrush(0);
    garden->StateCheck();
    if (plat::AppTerminate()) plat::EndProgram(0);
  }

  helpShow = 0;
  dialogList->ShowDialog(0);
  garden->RemoveObjects(1);
  DropGardenLayer();
  soundEngine->PlayMusic("muzyka1");
  WriteOptions();
  return 0;
}
