// The gallery browser's visit: set-up, the frame loop with its sort tabs,
// paging, load, cancel and view, and leaving.
#include <limits>

#include "common/current_garden.h"
#include "common/globals.h"
#include "gallery/gallery_net.h"
#include "gallery/net_wait.h"
#include "gallery/online_gallery.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/system.h"
#include "sound/sound_engine.h"
#include "widgets/kvl_button.h"

namespace {

struct SortTab {
  int id;
  const char* caption;
  float y;
  const char* sort;
  const char* rated;
};
// Tab 5 sends the player id as its csum; the others "0".
const SortTab kTabs[] = {{1, "Newest", 200, "date", "1"},
                         {2, "Most popular", 250, "popularity", "1"},
                         {3, "Best rated", 300, "rating", "1"},
                         {4, "Not rated", 350, "date", "0"},
                         {5, "My gardens", 400, "date", "1"}};

}  // namespace

void TOnlineGallery::Enter() {
  plat::FlushKeys();
  plat::FlushMouse();
  menu = std::make_unique<TMainMenu>();
  tabs = std::make_unique<TKVLMenu>();
  ownBadge = plat::LoadImage(bundleDir + "gfx/buttons/gwiazdka1.png", plat::kMasked);
  selected = 0;
  const std::string fontPath = bundleDir + "gfx/fonts/comic.ttf";
  font = plat::LoadFont(fontPath, 22, true);
  smallFont = plat::LoadFont(fontPath, 14, true);
  bigFont = plat::LoadFont(fontPath, 60, true);
  sort = "date";
  rated = "1";
  csum = "0";
  playerId = StoredPlayerId();
  frame = LoadThumbFrame("blue");
  selectedFrame = LoadThumbFrame("rozowy");
  menu->addSubMenu(625, 705, 140, 48, "gfx/buttons/next.png", 1, 0);
  menu->addSubMenu(120, 705, 134, 48, "gfx/buttons/prev.png", 2, 0);
  menu->addSubMenu(530, 705, 65, 47, "gfx/buttons/load.png", 3, 0);
  menu->addSubMenu(275, 705, 100, 47, "gfx/buttons/cancelMale.png", 4, 0);
  menu->addSubMenu(410, 705, 68, 47, "gfx/buttons/view.png", 5, 0);
  for (const SortTab& tab : kTabs) {
    // The strip is read once; the later tabs share the first one's picture.
    if (tab.id == 1) {
      tabs->AddItem(CreateTextAnimButton("gfx/buttons/textButton.png", 910, tab.y, tab.id,
                                         tab.caption, smallFont, 1, -5, 0));
    } else {
      tabs->AddItem(CreateTextAnimButton(tabs->GetItem(1)->image, 910, tab.y, tab.id, tab.caption,
                                         smallFont, 1, -5, 0));
    }
  }
  tabs->RestrictOverItem(1);
  framesDrawn_ = 0;
}

void TOnlineGallery::Leave() {
  menu.reset();
  tabs.reset();
  font.reset();
  smallFont.reset();
  bigFont.reset();
  ownBadge.reset();
  selected = 0;
  frame = {};
  selectedFrame = {};
  entries.clear();
  plat::SetAlpha(1);
  plat::FlushKeys();
  plat::FlushMouse();
}

bool TOnlineGallery::FetchSelected(bool deleteFirst) {
  const TOnlineSave& entry = *entries[selected - 1];
  const std::string path = myDocsFolder + "/" + kDownloadedGarden;
  if (deleteFirst) plat::DeleteFile(path);
  const std::optional<std::string> body =
      GardenDownload(entry.saveUrl, entry.gardenId, PlayerStopsWait);
  // Written whole or not at all: a failed write keeps the former file.
  return body && plat::WriteFileAtomic(path, *body);
}

std::string TOnlineGallery::Run(const std::string& /*unused*/) {
  Enter();
  Draw(1);
  Update(1);

  std::string result;
  for (;;) {
    const int doubleClick = CheckThumbs();
    int button = menu->Check();
    const int tab = tabs->State();
    if (doubleClick == 1) button = 5;

    if ((tab >= 1 && tab <= 4) || (tab == 5 && !playerId.empty())) {
      const SortTab& chosen = kTabs[tab - 1];
      tabs->RestrictOverItem(tab);
      Draw(1);
      sort = chosen.sort;
      rated = chosen.rated;
      csum = tab == 5 ? playerId : "0";
      Update(1);
    }
    // Left pages forward with the next button on the right, Right back. A
    // key is read only when its button didn't fire.
    if (button == 1 || plat::KeyHit(plat::kKeyLeft) > 0) {
      Draw(1);
      soundEngine->PlaySfx("thumb");
      Update(std::int64_t{page} + 1);
    }
    if (button == 2 || plat::KeyHit(plat::kKeyRight) > 0) {
      Draw(1);
      soundEngine->PlaySfx("thumb");
      Update(std::int64_t{page} - 1);
    }

    if (selected != 0 && button == 3) {
      if (!FetchSelected(false)) continue;  // brought nothing: next frame at once
      result = kDownloadedGarden;
      currentGarden->currentName.clear();
      break;
    }
    if (button == 4 || plat::KeyHit(plat::kKeyEscape) > 0) break;
    if (selected != 0 && button == 5) {
      if (!FetchSelected(true)) continue;
      const TOnlineSave& entry = *entries[selected - 1];
      if (StartGallery(entry.author, entry.name, entry.gardenId) != 0) {
        result = kDownloadedGarden;
        currentGarden->currentName.clear();
        break;
      }
    }

    // A press begun beside the buttons must not fire one it slides onto.
    if (button == 0 && plat::MouseDown(plat::kMouseLeft)) plat::FlushMouse();
    Draw(0);
    if (plat::AppTerminate()) plat::EndProgram(0);
  }

  Leave();
  return result;
}
