#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/cursor.h"
#include "common/display_mode.h"
#include "common/globals.h"
#include "garden/background.h"
#include "garden/garden.h"
#include "garden/help.h"
#include "garden/palette.h"
#include "garden/save_as_box.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "saves/saves_manager.h"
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
void StartUpWith(const std::string& options) {
  const fs::path scratch = testsupport::MakeTempDir();
  fs::create_symlink(fs::path(std::string(TestResourceDir()) + "../..").lexically_normal(),
                     scratch / "app");
  const fs::path data = scratch / "home/Library/Preferences/Floravia/data";
  fs::create_directories(data);
  std::ofstream(data / "options.ini", std::ios::binary) << options;
  setenv("HOME", (scratch / "home").c_str(), 1);
  fs::current_path(scratch);
  StartUp(false);
}

bool AllGlobalsExist() {
  return loader && sScreen && savesMgr && paletteMenu && gardenMenu && reseter && bgManager &&
         palette && dialogList && garden && saveAsBox && soundEngine && cursor && help;
}

TEST(StartUpDeathTest, WindowedStartShowsNineteenLoadingSteps) {
  if (plat::FileType(std::string(TestResourceDir()) + "gfx") != plat::kFileFolder) {
    GTEST_SKIP() << "no generated resources";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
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

}  // namespace
