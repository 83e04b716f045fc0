// The saves browser: the frame loop behind the title screen's "My gardens".
#include "common/cursor.h"
#include "common/globals.h"
#include "common/title_backdrop.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "saves/saves_manager.h"
#include "sound/sound_engine.h"
#include "widgets/dialogs.h"
#include "widgets/kvl_button.h"
#include "widgets/kvl_menu.h"
#include "widgets/main_menu.h"

namespace {

// Strip buttons.
constexpr int kUp = 1;
constexpr int kDown = 2;
constexpr int kLoad = 3;
constexpr int kCancel = 4;
constexpr int kView = 5;
// Image buttons.
constexpr int kSend = 1;
constexpr int kDelete = 2;

void PlayThumb() {
  if (soundEngine) soundEngine->PlaySfx("thumb");
}

}  // namespace

// Sets up the buttons and fonts, lists the folder, then loops once per frame until a load, a
// cancel or an open from the preview. The fonts stay loaded after it returns; the badge, frames
// and list are dropped.
std::string TSavesManager::Run(const std::string& folder) {
  plat::FlushKeys();
  plat::FlushMouse();

  std::string result;
  float fade = 0.0f;
  int scrollOffset = 0;
  int movingDown = 0;
  int movingUp = 0;
  int doubleClick = 0;
  plat::TickTimer scrollTimer(30);
  TMainMenu menu;
  TKVLMenu actions;

  onlineBadge = plat::LoadImage(bundleDir + "gfx/buttons/gwiazdka2.png", plat::kMasked);
  font = plat::LoadFont(bundleDir + "gfx/fonts/comic.ttf", 18, true);
  bigFont = plat::LoadFont(bundleDir + "gfx/fonts/comic.ttf", 24, true);
  scrollRow = 0;
  selected = 0;
  frame = LoadThumbFrame("blue");
  selectedFrame = LoadThumbFrame("rozowy");

  menu.addSubMenu(825, 130, 76, 108, "gfx/buttons/up.png", kUp, 0);
  menu.addSubMenu(825, 535, 76, 106, "gfx/buttons/down.png", kDown, 0);
  menu.addSubMenu(685, 655, 65, 47, "gfx/buttons/load.png", kLoad, 0);
  menu.addSubMenu(260, 655, 100, 47, "gfx/buttons/cancelMale.png", kCancel, 0);
  menu.addSubMenu(478, 655, 68, 47, "gfx/buttons/view.png", kView, 0);
  actions.AddItem(CreateImageButton("gfx/buttons/send-to.png", 115, 300, kSend, 1, 1));
  actions.AddItem(CreateImageButton("gfx/buttons/delete.png", 115, 450, kDelete, 1, 1));

  // Fills saves and maxScrollRow, which the scroll and selection checks below read.
  Load(folder);
  // One grid row's height: 192 + 40 + 20 = 252 with the defaults. At rest, scrollOffset equals
  // scrollRow * pitch.
  const int pitch = thumbH + gapY + textSpace;

  for (int frameNo = 0;; ++frameNo) {
    // Clicks wait while the grid glides: the hit test uses scrollRow, the
    // drawing scrollOffset, and the two agree only at rest.
    if (movingDown == 0 && movingUp == 0) doubleClick = CheckThumbs();
    int pressed = menu.Check();
    const int held = actions.State();
    // A double click on a thumbnail acts as the view button.
    if (doubleClick != 0) pressed = kView;

    if (Selected() && pressed == kLoad) {
      result = Selected()->path;
      currentName = Selected()->name;
      break;
    }
    if (pressed == kCancel || plat::KeyHit(plat::kKeyEscape) != 0) {
      result.clear();
      break;
    }
    if (Selected() && pressed == kView && StartGallery() != 0) {
      // The preview may have stepped to another garden.
      result = Selected()->path;
      currentName = Selected()->name;
      break;
    }
    // Uploads only a garden not yet sent, and asks for a player name first when none is set.
    if (TSave* s = Selected(); s && held == kSend && s->online == 0) {
      if (userName.empty() || userName == "undefined") GetUserName();
      if (Upload(*s) != 0) s->SetOnline();
    }
    if (TSave* s = Selected(); s && held == kDelete && DeleteSave(s->name) > 0) {
      const std::string base = s->Base();
      plat::DeleteFile(base + ".sav");
      plat::DeleteFile(base + ".png");
      plat::DeleteFile(base + ".ol");
      // The list is rebuilt, so positions shift: scroll and selection go back to the top, with
      // nothing selected.
      scrollOffset = 0;
      movingDown = 0;
      movingUp = 0;
      scrollRow = 0;
      selected = 0;
      Load(folder);
    }
    // The image buttons report every frame they are held: one press acts
    // once. Any other press outside the grid and the strip buttons is
    // forgotten the same way.
    if (MouseInViewPort() == 0 && pressed == 0 && plat::MouseDown(plat::kMouseLeft)) {
      plat::FlushMouse();
    }

    if ((plat::KeyDown(plat::kKeyDown) || pressed == kDown) && scrollRow < maxScrollRow) {
      PlayThumb();
      ++scrollRow;
      movingDown = 1;
      movingUp = 0;
      // Restarts the tick count, so the glide's steps start small again.
      scrollTimer.Reset();
    }
    if ((plat::KeyDown(plat::kKeyUp) || pressed == kUp) && scrollRow > 0) {
      PlayThumb();
      --scrollRow;
      movingUp = 1;
      movingDown = 0;
      scrollTimer.Reset();
    }
    // The offset grows by the ticks since the step: the glide speeds up.
    if (movingDown != 0) {
      // Ticks counts from the Reset, so at one frame per tick the steps go 1, 2, 3 and so on. The
      // 252 pixels of a row take about 22 frames before the offset snaps to the row.
      scrollOffset += scrollTimer.Ticks();
      if (scrollOffset >= scrollRow * pitch) {
        scrollOffset = scrollRow * pitch;
        movingDown = 0;
      }
    }
    if (movingUp != 0) {
      scrollOffset -= scrollTimer.Ticks();
      if (scrollOffset <= scrollRow * pitch) {
        scrollOffset = scrollRow * pitch;
        movingUp = 0;
      }
    }
    // About ten frames bring the dialog from transparent to opaque.
    if (fade < 1.0f) fade += 0.1f;

    plat::Cls();
    plat::SetAlpha(1);
    // The backdrop stays opaque while everything drawn after it fades in.
    titleBackdrop->Rysuj(1);
    plat::SetAlpha(fade);
    DrawDialogFrame(dialogX, dialogY, 34, 14);
    DrawThumbs(scrollOffset);
    menu.Draw();
    actions.Draw(1);
    cursor->Draw();
    if (savesFrameHook) savesFrameHook(SavesScreen::Browser, frameNo);
    plat::Flip();
    // EndProgram throws ProgramExit, which leaves Run without reaching the reset below.
    if (plat::AppTerminate()) plat::EndProgram(0);
  }

  // Releases the per-run images and the list, so the next Run starts from a fresh listing.
  selected = 0;
  onlineBadge.reset();
  frame = {};
  selectedFrame = {};
  saves.clear();
  plat::SetAlpha(1);
  plat::FlushKeys();
  plat::FlushMouse();
  return result;
}

int TSavesManager::Upload(const TSave& save) {
  // Port 80. Without a sendSave hook this returns 0, so nothing is sent and the garden stays
  // unmarked.
  return sendSave ? sendSave(save.name, userName, save.path, ogHost, ogSend, 80) : 0;
}
