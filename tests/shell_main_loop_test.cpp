/*
 * Runs the game's MainLoop against the title screen with synthetic input and checks what each
 * choice leads to. The fixture swaps in a fresh TStartScreen, a sound engine that counts StopMusic
 * calls, and a hook that records URLs instead of opening them, and TearDown restores all three.
 * Clicks and keys arrive from a helper thread after 300 ms, while the loop is already running.
 * RunLoop turns the ProgramExit that ends the loop into a return value. ChosenWithReturn
 * additionally swaps in local credits and a temporary documents folder for the screens chosen with
 * Return.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/display_mode.h"
#include "common/edition.h"
#include "common/globals.h"
#include "gallery/online_gallery.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/system.h"
#include "screens/credits.h"
#include "screens/options_dialog.h"
#include "shell/game.h"
#include "shell/start_screen.h"
#include "shell_test_util.h"
#include "sound/sound_engine.h"
#include "support/screen.h"

namespace {

// Counts StopMusic calls so tests can tell whether leaving the title stopped the music.
class QuietEngine : public TSoundEngine {
 public:
  void PlaySfx(const std::string&) override {}
  void StopMusic() override { ++stops; }
  int stops = 0;
};

class MainLoopTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    const char* names[] = {"newgarden", "mygardens", "onlineGallery", "options",
                           "moreGames", "credits",   "exit"};
    for (const char* n : names) {
      shelltest::SolidPng(std::string("gfx/startscreen/") + n + ".png", 200, 60, 0, 255, 0);
    }
    savedScreen_ = sScreen;
    savedEngine_ = soundEngine;
    sScreen = new TStartScreen();
    soundEngine = &engine_;
    // Every URL the game tries to open goes into urls_, so tests can compare it exactly and no
    // browser starts.
    plat::SetOpenUrlHook([this](const std::string& url) { urls_.push_back(url); });
  }
  void TearDown() override {
    // The clicker thread must finish before the screen it posts to is deleted. A std::thread that
    // is still joinable when destroyed would also end the program.
    if (clicker_.joinable()) clicker_.join();
    plat::SetOpenUrlHook(nullptr);
    delete sScreen;
    sScreen = savedScreen_;
    soundEngine = savedEngine_;
    gEdition = Edition::Floravia;
    ScreenTest::TearDown();
  }
  // A click that arrives while the title screen runs.
  void ClickLater(int x, int y) {
    // The 300 ms delay lets MainLoop drain the input queued before it started, so the click counts
    // as a press made while the screen runs.
    clicker_ = std::thread([x, y] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      testsupport::PushClick(x, y);
    });
  }
  // The status is the one given to the ProgramExit, e.g. 33 from EndingGallery below.
  int RunLoop() {
    try {
      MainLoop();
    } catch (const plat::ProgramExit& e) {
      return e.status;
    }
  }

  shelltest::TempBundle bundle_;
  QuietEngine engine_;
  std::vector<std::string> urls_;
  std::thread clicker_;

 private:
  TStartScreen* savedScreen_ = nullptr;
  TSoundEngine* savedEngine_ = nullptr;
};

// The More games selection and the Return tap are queued before the loop starts. An exit status of
// 0, one StopMusic call and no opened URL show that only the later click at (500, 715) was acted
// on.
TEST_F(MainLoopTest, ExitStopsTheMusicAndIgnoresEarlierPresses) {
  // Left over from start-up: More games selected and Return pressed.
  sScreen->selection = kCodeMoreGames;
  testsupport::PushMouseMove(10, 10);
  testsupport::PushKeyTap(plat::kKeyReturn);
  ClickLater(500, 715);
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(engine_.stops, 1);
  EXPECT_TRUE(urls_.empty());
}

TEST_F(MainLoopTest, MoreGamesOpensThePortalPageAndEnds) {
  const struct {
    Edition edition;
    std::string portal;
  } cases[] = {{Edition::Floravia, "floravia&os=mac"}, {Edition::Alt, "floravia"}};
  for (const auto& c : cases) {
    gEdition = c.edition;
    // portal and moreGamesPage are globals, so the expected URL for Floravia is moreGamesPage +
    // "?id=floravia&os=mac".
    portal = c.portal;
    urls_.clear();
    // Clears input left over from the previous case so it cannot reach the next run.
    plat::ResetInput();
    ClickLater(500, 568);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunLoop(), 0);
    // Assigning a new thread to clicker_ while it is still joinable would call std::terminate, so
    // each case joins before the next ClickLater.
    clicker_.join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(urls_, std::vector<std::string>{moreGamesPage + "?id=" + c.portal});
    EXPECT_EQ(engine_.stops, 0);  // the music is not stopped
    EXPECT_EQ(whatScreenMode, 0);
  }
}

// The title screen's choice made with Return while the screen runs: the
// key's character is still queued when the chosen screen opens.
class ChosenWithReturn : public MainLoopTest {
 protected:
  void SetUp() override {
    MainLoopTest::SetUp();
    savedCredits_ = credits;
    credits = &credits_;
    savedDocs_ = myDocsFolder;
    myDocsFolder = testsupport::MakeTempDir() + "me";
    plat::CreateDirs(myDocsFolder + "/data");
  }
  void TearDown() override {
    if (later_.joinable()) later_.join();
    creditsFrameHook = nullptr;
    optionsFrameHook = nullptr;
    myDocsFolder = savedDocs_;
    credits = savedCredits_;
    MainLoopTest::TearDown();
  }
  void ReturnLater(int code) {
    sScreen->selection = code;
    // Stored in clicker_ so MainLoopTest::TearDown joins it along with the click threads.
    clicker_ = std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      testsupport::PushKey(plat::kKeyReturn, true);
      testsupport::PushKey(plat::kKeyReturn, false);
    });
  }

  TCredits credits_;
  std::thread later_;

 private:
  TCredits* savedCredits_ = nullptr;
  std::string savedDocs_;
};

TEST_F(ChosenWithReturn, CreditsStayUpAndLeaveTheCloseRequestToTheTitle) {
  int frames = 0;
  // Frame 5 is the last frame the hook sees. The quit request made there must end the program
  // through the title screen, with status 0, and not through the credits.
  creditsFrameHook = [&frames](int frame) {
    frames = frame;
    if (frame == 5) {
      testsupport::PushQuit();  // not theirs to act on
      testsupport::PushText("x");
    }
  };
  ReturnLater(kCodeCredits);
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(frames, 5);
}

TEST_F(ChosenWithReturn, OptionsRunAndComeBackToTheTitle) {
  int frames = 0;
  // frames ends at 3 because Escape, pressed on frame index 2, closes the options before a fourth
  // frame is drawn.
  optionsFrameHook = [this, &frames](int frame) {
    frames = frame + 1;
    if (frame != 2) return;
    testsupport::PushKey(plat::kKeyEscape, true);
    // The title screen, back again, ends on a close request.
    later_ = std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      testsupport::PushQuit();
    });
  };
  ReturnLater(kCodeOptions);
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(frames, 3);
  // Leaving the options writes options.ini into the temporary documents folder made in SetUp.
  EXPECT_EQ(plat::FileType(myDocsFolder + "/data/options.ini"), plat::kFileRegular);
}

// The online gallery choice runs the browser on oGallery with the empty
// text; this one ends the program there, with what it was given.
class EndingGallery : public TOnlineGallery {
 public:
  // The program ends inside Run, so the value it was given is recorded first.
  std::string Run(const std::string& argument) override {
    arguments.push_back(argument);
    plat::EndProgram(33);
  }
  std::vector<std::string> arguments;
};

TEST_F(MainLoopTest, OnlineGalleryRunsTheBrowser) {
  EndingGallery gallery;
  TOnlineGallery* saved = oGallery;
  oGallery = &gallery;
  ClickLater(500, 400);
  // Status 33 can only come from EndingGallery, so it proves the gallery choice reached
  // oGallery->Run.
  EXPECT_EQ(RunLoop(), 33);
  EXPECT_EQ(gallery.arguments, std::vector<std::string>{""});
  oGallery = saved;
}

}  // namespace
