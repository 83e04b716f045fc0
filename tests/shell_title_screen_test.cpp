/*
 * Tests the start screen against solid-colour pictures that SetUp writes under gfx/startscreen
 * before it builds a TStartScreen, with the global soundEngine swapped for an engine that only
 * records effect names. Each test queues mouse or key events and then polls or calls the screen's
 * own methods. It then checks screen pixels, the buttons' highlighted flags, the keyboard
 * selection, the number of effects and the code Run returns. TearDown destroys the screen before
 * it puts the saved engine back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "shell/start_screen.h"
#include "shell_test_util.h"
#include "sound/sound_engine.h"
#include "support/screen.h"

namespace {

using testsupport::PixelNear;

// Counts the effects the title screen asks for.
class CountingEngine : public TSoundEngine {
 public:
  // Records each requested name instead of playing it, so a test counts effects with
  // played.size().
  void PlaySfx(const std::string& name) override { played.push_back(name); }
  std::vector<std::string> played;
};

class TitleScreen : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Kept so TearDown can restore the global, which the screen under test uses to reach engine_
    // in the meantime.
    savedEngine_ = soundEngine;
    soundEngine = &engine_;
    // Sky: blue, scaled 8 by 3 to cover the screen. Buttons: 200 by 60
    // normal pictures; the first one's highlight is larger (300 by 100).
    shelltest::SolidPng("gfx/startscreen/niebo.jpg", 128, 256, 0, 0, 255);
    const char* names[] = {"newgarden", "mygardens", "onlineGallery", "options",
                           "moreGames", "credits",   "exit"};
    for (const char* n : names) {
      shelltest::SolidPng(std::string("gfx/startscreen/") + n + ".png", 200, 60, 0, 255, 0);
      shelltest::SolidPng(std::string("gfx/startscreen/") + n + "2.png", 200, 60, 255, 0, 0);
    }
    // Overwrites the 200x60 picture from the loop, so the first button's highlight is larger than
    // its hover rectangle, which the hover test checks at y 270.
    shelltest::SolidPng("gfx/startscreen/newgarden2.png", 300, 100, 255, 0, 0);
    // Built last so it loads the pictures just written.
    screen_ = std::make_unique<TStartScreen>();
  }
  void TearDown() override {
    screen_.reset();
    soundEngine = savedEngine_;
    ScreenTest::TearDown();
  }
  void MoveMouse(int x, int y) {
    testsupport::PushMouseMove(x, y);
    // A pushed event moves nothing until it is polled.
    plat::PollEvents();
  }
  int Effects() const { return static_cast<int>(engine_.played.size()); }
  // One flag per button in button order; the start screen has seven.
  std::vector<int> Highlighted() const {
    std::vector<int> h;
    for (const auto& b : screen_->buttons) h.push_back(b->highlighted);
    return h;
  }

  shelltest::TempBundle bundle_;
  CountingEngine engine_;
  TSoundEngine* savedEngine_ = nullptr;
  std::unique_ptr<TStartScreen> screen_;
};

TEST_F(TitleScreen, FadesInOverTenDrawsOnce) {
  MoveMouse(0, 0);
  for (int frame = 1; frame <= 12; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    plat::Cls();
    screen_->Rysuj(0);
    // Integer division, e.g. frame 3 gives 3 * 255 / 10 = 76; from frame 10 on the sky stays at
    // 255.
    const int expected = frame <= 10 ? frame * 255 / 10 : 255;
    EXPECT_TRUE(PixelNear(900, 50, {0, 0, expected}, 4));
  }
  const float settled = screen_->fade;
  EXPECT_GE(settled, 1.0f);
  // Once fade has reached 1, another draw must leave it where it is.
  screen_->Rysuj(1);
  EXPECT_EQ(screen_->fade, settled);
}

TEST_F(TitleScreen, BackdropOnlyLeavesStateAndSkipsButtons) {
  MoveMouse(500, 230);
  screen_->SprawdzPrzyciski();
  plat::Cls();
  plat::SetBlend(plat::Blend::Solid);
  // With argument 1 only the sky is drawn, and the screen must leave alpha blending, alpha equal
  // to fade and a 1:1 scale behind even though Solid was set.
  screen_->Rysuj(1);
  EXPECT_EQ(plat::GetBlend(), plat::Blend::Alpha);
  EXPECT_EQ(plat::GetAlpha(), screen_->fade);
  float sx, sy;
  plat::GetScale(sx, sy);
  EXPECT_EQ(sx, 1.0f);
  EXPECT_EQ(sy, 1.0f);
  // Finishes the fade so the sky pixel reaches full blue.
  for (int i = 0; i < 10; ++i) screen_->Rysuj(1);
  EXPECT_TRUE(PixelNear(500, 230, {0, 0, 255}, 4));  // sky, no button
  plat::Cls();
  screen_->Rysuj(0);
  // Argument 0 draws the buttons too; the first is red because the hover check above highlighted
  // it.
  EXPECT_TRUE(PixelNear(500, 230, {255, 0, 0}, 4));  // highlighted button
  EXPECT_TRUE(PixelNear(500, 315, {0, 255, 0}, 4));  // normal button
}

TEST_F(TitleScreen, HoverRectangleIsStrict) {
  const struct {
    int x, y, hovered;
  } cases[] = {
      {400, 230, 0}, {401, 230, 1}, {599, 230, 1}, {600, 230, 0}, {500, 205, 0},
      {500, 206, 1}, {500, 259, 1}, {500, 260, 0}, {500, 270, 0},  // inside the larger highlight
                                                                   // picture only
  };
  // The cases show the rectangle excludes its edges: x must lie strictly between 400 and 600, y
  // strictly between 205 and 260.
  TPrzycisk& first = *screen_->buttons[0];
  for (const auto& c : cases) {
    // Each case starts from a hovered button, so a miss must also clear highlighted.
    MoveMouse(500, 230);
    first.SprawdzZaznaczenieMyszka();
    MoveMouse(c.x, c.y);
    EXPECT_EQ(first.SprawdzZaznaczenieMyszka(), c.hovered) << c.x << "," << c.y;
    EXPECT_EQ(first.highlighted, c.hovered);
  }
}

TEST_F(TitleScreen, EffectOnlyWhenComingOntoAButton) {
  MoveMouse(10, 10);
  screen_->SprawdzPrzyciski();
  EXPECT_EQ(Effects(), 0);
  MoveMouse(500, 230);
  screen_->SprawdzPrzyciski();
  // A second check while still on the button plays nothing: the effect comes only on entry.
  screen_->SprawdzPrzyciski();
  EXPECT_EQ(Effects(), 1);
  MoveMouse(10, 10);
  screen_->SprawdzPrzyciski();
  EXPECT_EQ(Highlighted(), std::vector<int>(7, 0));
  // A keyboard-selected button stays silent when the mouse comes onto it,
  // and the hover ends the keyboard selection for good.
  screen_->selection = 2;
  screen_->SprawdzPrzyciski();
  EXPECT_EQ(Highlighted(), (std::vector<int>{0, 1, 0, 0, 0, 0, 0}));
  MoveMouse(500, 315);
  screen_->SprawdzPrzyciski();
  EXPECT_EQ(Effects(), 1);
  // Hovering set the selection back to 0, meaning none.
  EXPECT_EQ(screen_->selection, 0);
  MoveMouse(10, 10);
  screen_->SprawdzPrzyciski();
  EXPECT_EQ(Highlighted(), std::vector<int>(7, 0));
}

TEST_F(TitleScreen, KeyboardSelectionWraps) {
  const struct {
    int from, up, to;
  } cases[] = {{0, 1, 7}, {0, 0, 1}, {1, 1, 7}, {7, 0, 1}, {3, 1, 2}, {3, 0, 4}};
  for (const auto& c : cases) {
    screen_->selection = c.from;
    const int before = Effects();
    screen_->PrzesunKursor(c.up);
    EXPECT_EQ(screen_->selection, c.to) << c.from << (c.up ? " up" : " down");
    EXPECT_EQ(Effects(), before + 1);
  }
}

TEST_F(TitleScreen, RunReturnsTheActivatedCode) {
  const struct {
    const char* name;
    int selection;
    std::function<void()> input;
    int code;
  } cases[] = {
      {"click", 0, [] { testsupport::PushClick(500, 315); }, 2},
      {"down, space", 0,
       [] {
         testsupport::PushMouseMove(10, 10);
         testsupport::PushKeyTap(plat::kKeyDown);
         testsupport::PushKeyTap(plat::kKeySpace);
       },
       1},
      {"return over exit", 0,
       [] {
         testsupport::PushMouseMove(500, 715);
         testsupport::PushKeyTap(plat::kKeyReturn);
       },
       7},
      {"click away with a selection", 4, [] { testsupport::PushClick(10, 10); }, 4},
      {"down and up from 3", 3,
       [] {
         testsupport::PushMouseMove(10, 10);
         testsupport::PushKeyTap(plat::kKeyDown);
         testsupport::PushKeyTap(plat::kKeyUp);
         testsupport::PushKeyTap(plat::kKeyReturn);
       },
       3},
      {"down and up from none", 0,
       [] {
         // From none, down gives 1 and up wraps to 7, so Return activates the last button.
         testsupport::PushMouseMove(10, 10);
         testsupport::PushKeyTap(plat::kKeyDown);
         testsupport::PushKeyTap(plat::kKeyUp);
         testsupport::PushKeyTap(plat::kKeyReturn);
       },
       7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen is reused across cases, so input, highlights and selection are reset before each
    // one.
    plat::ResetInput();
    for (auto& b : screen_->buttons) b->highlighted = 0;
    screen_->selection = c.selection;
    c.input();
    EXPECT_EQ(screen_->Run(), c.code);
  }
}

TEST_F(TitleScreen, CloseRequestWinsOverActivation) {
  // A click and a close request arrive together; Run must leave by ProgramExit with status 0
  // rather than return the clicked code.
  testsupport::PushClick(500, 230);
  testsupport::PushQuit();
  try {
    screen_->Run();
    // Reached only if Run returned normally.
    ADD_FAILURE() << "Run returned";
  } catch (const plat::ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
}

}  // namespace
