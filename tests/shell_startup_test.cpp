/*
 * Runs the whole game start-up in a death-test child and checks the state it leaves behind.
 * StartUpWith builds a scratch folder in which "app" links to the generated bundle, sets HOME to a
 * folder that holds the given options.ini, changes into the scratch folder and calls StartUp. Each
 * child then reports its checks only through its exit code. The tests cover windowed and
 * full-screen opening, the intro running last, and the removal of stale temporary save files
 * together with the handling of a failed save.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "common/cursor.h"
#include "common/display_mode.h"
#include "common/globals.h"
#include "gallery/gallery_net.h"
#include "gallery/online_gallery.h"
#include "gallery/upload.h"
#include "garden/background.h"
#include "garden/garden.h"
#include "garden/help.h"
#include "garden/palette.h"
#include "garden/save_as_box.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "saves/saves_manager.h"
#include "screens/credits.h"
#include "screens/logo.h"
#include "shell/game.h"
#include "shell/loader.h"
#include "shell/start_screen.h"
#include "sound/sound_engine.h"
#include "support/paths.h"
#include "support/screen.h"
#include "widgets/dialogs.h"
#include "widgets/kvl_button.h"
#include "widgets/main_menu.h"

namespace {

namespace fs = std::filesystem;

// The whole start-up runs in a child process (its globals live on), from a
// folder where the relative resource folder leads to the generated
// resources, with a home holding the given options file.
void StartUpWith(const std::string& options, bool playIntro = false,
                 const std::function<void(const fs::path& data)>& prepare = nullptr) {
  const fs::path scratch = testsupport::MakeTempDir();
  // TestResourceDir plus "../.." is the bundle root, so relative paths from the scratch folder
  // reach the resources as "app/Contents/Resources/", the bundleDir the first test expects.
  fs::create_symlink(fs::path(std::string(TestResourceDir()) + "../..").lexically_normal(),
                     scratch / "app");
  const fs::path data = scratch / "home/Library/Preferences/Floravia/data";
  fs::create_directories(data);
  // Written in binary mode so the CR LF line ends reach the game unchanged.
  std::ofstream(data / "options.ini", std::ios::binary) << options;
  if (prepare) prepare(data);
  setenv("HOME", (scratch / "home").c_str(), 1);
  fs::current_path(scratch);
  StartUp(playIntro);
}

// Besides requiring each global, it checks that savesMgr sends saves through SendSave, that no
// credits picture is loaded yet, and that the gallery's list URL is ogHost + ogDown.
bool AllGlobalsExist() {
  return loader && sScreen && savesMgr && savesMgr->sendSave == &SendSave && paletteMenu &&
         gardenMenu && reseter && bgManager && palette && dialogList && garden && saveAsBox &&
         soundEngine && cursor && help && credits && !credits->nameImages[0] &&
         !credits->roleImages[0] && oGallery && oGallery->listUrl == ogHost + ogDown;
}

TEST(StartUpDeathTest, WindowedStartShowsNineteenLoadingSteps) {
  // Without the generated resources none of these start-ups can open their pictures, so each test
  // is skipped instead.
  if (plat::FileType(std::string(TestResourceDir()) + "gfx") != plat::kFileFolder) {
    GTEST_SKIP() << "no generated resources";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The options give volumes 30 and 80, which must appear in the engine as 0.3 and 0.8.
  EXPECT_EXIT(
      {
        StartUpWith("fullScreen=0\r\nsoundVol=30\r\nmusicVol=80\r\n");
        const bool ok = AllGlobalsExist() && loader->progress == 19 && plat::DisplayOpen() &&
                        !plat::DisplayFullScreen() && whatScreenMode == 0 &&
                        soundEngine->sfxVolume == 0.3f && soundEngine->musicVolume == 0.8f &&
                        plat::AppTitle() == "Floravia" && bundleDir == "app/Contents/Resources/";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(StartUpDeathTest, FullScreenOptionOpensFullScreen) {
  if (plat::FileType(std::string(TestResourceDir()) + "gfx") != plat::kFileFolder) {
    GTEST_SKIP() << "no generated resources";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        StartUpWith("fullScreen=1\r\n");
        std::exit(plat::DisplayFullScreen() && whatScreenMode == 1 && loader->progress == 19 ? 0
                                                                                             : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Start-up with the intro: it comes after the loading, with the title
// music playing and the system pointer hidden, and leaves the loading
// screen's clear colour. Space ends it after its first frame.
bool IntroComesLast() {
  // The hook records the state only on the intro's first frame and then presses Space. frames == 1
  // proves that the intro ended there.
  bool ok = false;
  int frames = 0;
  logoFrameHook = [&](int frame) {
    frames = frame + 1;
    if (frame != 0) return;
    ok = loader->progress == 19 && credits && soundEngine->musicChannel->Playing() &&
         SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE;
    testsupport::PushKey(plat::kKeySpace, true);
  };
  StartUpWith("fullScreen=0\r\n", true);
  int clear[3];
  plat::GetClsColor(clear[0], clear[1], clear[2]);
  // 180, 200, 220 is the loading screen's clear colour, still set after the intro has ended.
  return ok && frames == 1 && clear[0] == 180 && clear[1] == 200 && clear[2] == 220;
}

TEST(StartUpDeathTest, IntroPlaysLastWithTheMusicOnAndThePointerHidden) {
  if (plat::FileType(std::string(TestResourceDir()) + "gfx") != plat::kFileFolder) {
    GTEST_SKIP() << "no generated resources";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(IntroComesLast() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// A save killed midway leaves its temporary files; start-up clears them. A
// file-size limit makes a save fail like a full disk, not kill the game.
TEST(StartUpDeathTest, StaleTemporaryFilesGoAndAFileSizeLimitFailsWritesCleanly) {
  if (plat::FileType(std::string(TestResourceDir()) + "gfx") != plat::kFileFolder) {
    GTEST_SKIP() << "no generated resources";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The stale files are back-dated by an hour before start-up. The 120-byte name alone makes the
  // new save larger than the 100-byte RLIMIT_FSIZE, so the write must fail and save1.sav must
  // still hold its old bytes.
  EXPECT_EXIT(
      {
        const std::string old = "Old\r\ngfx/backgrounds/park\r\n0\r\n";
        StartUpWith("fullScreen=0\r\n", false, [&](const fs::path& data) {
          std::ofstream(data / "save1.sav", std::ios::binary) << old;
          std::ofstream(data / "save1.sav.tmp99_0", std::ios::binary) << "cut";
          std::ofstream(data / "save1.png.tmp", std::ios::binary) << "cut";
          const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
          fs::last_write_time(data / "save1.sav.tmp99_0", hourAgo);
          fs::last_write_time(data / "save1.png.tmp", hourAgo);
        });
        const std::string data = myDocsFolder + "/data/";
        bool ok = plat::FileType(data + "save1.sav.tmp99_0") == plat::kFileNone &&
                  plat::FileType(data + "save1.png.tmp") == plat::kFileNone;
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 100;
        setrlimit(RLIMIT_FSIZE, &limit);
        bgManager->LoadBackground("gfx/backgrounds/park");
        palette->selectBrush(21);
        garden->AddObject(300, 300);
        garden->SaveObjects(std::string(120, 'x'), "data/save1");
        ok = ok && plat::ReadWholeFile(data + "save1.sav") == old;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
