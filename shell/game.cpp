#include "shell/game.h"

#include "common/cursor.h"
#include "common/display_mode.h"
#include "common/folders.h"
#include "common/globals.h"
#include "common/options.h"
#include "gallery/online_gallery.h"
#include "gallery/upload.h"
#include "garden/background.h"
#include "garden/editor.h"
#include "garden/garden.h"
#include "garden/help.h"
#include "garden/palette.h"
#include "garden/save_as_box.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/prefetch.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "saves/saves_manager.h"
#include "screens/credits.h"
#include "screens/logo.h"
#include "screens/options_dialog.h"
#include "shell/catalogue.h"
#include "shell/loader.h"
#include "shell/start_screen.h"
#include "sound/sound_engine.h"
#include "widgets/dialogs.h"
#include "widgets/kvl_button.h"
#include "widgets/main_menu.h"

Edition gEdition = Edition::Floravia;
std::string portal;

namespace {

void LoadPackagerSettings() {
  plat::LoadSettings(bundleDir + "settings.ini");
  ogHost = plat::Setting("ogHost", ogHost);
  moreGamesPage = plat::Setting("moreGamesPage", moreGamesPage);
  loaderCaption = plat::Setting("loaderCaption", loaderCaption);
  ogReferer = plat::Setting("ogReferer", ogReferer);
}

void CreateGlobals() {
  sScreen = new TStartScreen();
  savesMgr = new TSavesManager();
  savesMgr->sendSave = SendSave;
  paletteMenu = new TMainMenu();
  gardenMenu = new TMainMenu();
  reseter = new TAnimButton();
  bgManager = new TBgManager();
  palette = new TPalette();
  dialogList = new TDialogsList();
  garden = new TGarden();
  saveAsBox = new TSaveAsBox();
  soundEngine = new TSoundEngine();
  cursor = new TCursor();
  help = new THelp();
  credits = new TCredits();
  oGallery = new TOnlineGallery();  // last: its page address takes ogHost as set
}

void RegisterContent() {
  // Loading steps 3 to 19 come after the catalogue's groups.
  // Between the first steps the title screen's pictures are made ready, in
  // time the steps' pacing leaves over.
  int done = 0;
  const LoadingStep step = [&done] {
    loader->Update();
    if (done < TStartScreen::kWarmUpParts) sScreen->WarmUp(done++);
  };
  RegisterLayoutsDialogsMenus(step);
  RegisterBrushesAndSounds(step);
}

[[noreturn]] void MoreGames() {
  if (gEdition == Edition::Floravia) switchToWindowed();
  plat::OpenURL(moreGamesPage + "?id=" + portal);
  plat::Delay(1000);
  plat::EndProgram(0);
}

}  // namespace

void StartUp(bool playIntro) {
  plat::IgnoreFileSizeLimitSignal();
  plat::SetAppTitle("Floravia");
  bundleDir = GetBundleResourceURL("", "");
  LoadPackagerSettings();
  GetDataFolders();
  // Saves killed midway leave their temporary files behind.
  plat::RemoveStaleTempFiles(myDocsFolder + "/data");
  // Decoded on a few threads while the loading screen shows; each load
  // below then finds its file done, in the same order and with the same
  // outcome.
  std::vector<std::string> ahead = TitleScreenFiles();
  const std::vector<std::string> content = CatalogueFiles();
  ahead.insert(ahead.end(), content.begin(), content.end());
  plat::PrefetchFiles(ahead);
  loader = new TLoader();
  ReadOptions();
  RunGraphics(fullScreen != 0 ? 1 : 0, 0);
  loader->Update();
  CreateGlobals();
  loader->Update();
  RegisterContent();
  soundEngine->Update(soundVol, musicVol);
  soundEngine->PlayMusic("muzyka1");
  plat::HideMouse();
  if (playIntro) Logo();
  plat::SeedRnd(plat::Millisecs());
}

void MainLoop() {
  for (;;) {
    // Nothing pressed before reaches the title screen.
    plat::FlushMouse();
    plat::FlushKeys();
    const int code = sScreen->Run();
    switch (code) {
      case kCodeNewGarden:
        StartGarden("");
        break;
      case kCodeMyGardens: {
        const std::string file = savesMgr->Run("data");
        if (!file.empty()) StartGarden(file);
        break;
      }
      case kCodeOnlineGallery: {
        const std::string downloaded = oGallery->Run("");
        if (!downloaded.empty()) StartGarden(downloaded);
        break;
      }
      case kCodeOptions:
        Options();
        break;
      case kCodeMoreGames:
        MoreGames();
      case kCodeCredits:
        credits->pokaz();
        break;
      case kCodeExit:
        soundEngine->StopMusic();
        plat::EndProgram(0);
      default:
        // No other code comes: back to the title screen.
        break;
    }
  }
}

int RunGame(Edition edition) {
  gEdition = edition;
  portal = edition == Edition::Floravia ? "floravia&os=mac" : "floravia";
  try {
    plat::SetWorkingDirFromExecutable();
    StartUp(true);
    MainLoop();
  } catch (const plat::ProgramExit& e) {
    return e.status;
  }
}
