/*
 * Tests the background chooser loop, Run, against six single-colour layouts written to a temporary
 * resource folder. SetUp swaps in the fixture's own background manager, start screen, cursor and
 * recording sound engine. It also installs a frame hook that advances the fake clock 20 ms per
 * frame and replays scripted key taps after given frames. Tests then check which layout is shown,
 * the grass index, how many thumb sounds played and, for the fade, pixels read each frame.
 * TearDown puts the saved globals back.
 */
#include "garden/bg_chooser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/cursor.h"
#include "common/globals.h"
#include "editor_fixtures.h"
#include "garden/background.h"
#include "platform/input.h"
#include "platform/system.h"
#include "shell/start_screen.h"
#include "support/screen.h"

namespace {

using editortest::SolidPng;
using testsupport::PushKeyTap;

// A layout's folder name and the colour its picture is filled with, so the screen shows which one
// is loaded.
struct Layout {
  const char* name;
  int r, g, b;
};
// The start-up's order, each scene in a colour of its own.
const Layout kLayouts[] = {{"wiocha", 200, 40, 40}, {"plaza", 40, 200, 40},
                           {"park", 40, 40, 200},   {"hotdog", 200, 200, 40},
                           {"plac", 200, 40, 200},  {"market", 40, 200, 200}};

std::string LayoutPath(const char* name) { return std::string("gfx/backgrounds/") + name; }

class BgChooserTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    oldBundle_ = bundleDir;
    const std::string res = testsupport::MakeTempDir();
    for (const Layout& l : kLayouts) {
      // A 1024×768 picture in the layout's colour and an 8×8 fully transparent mask for each
      // layout.
      SolidPng(res, LayoutPath(l.name) + "/1.jpg", 1024, 768, l.r, l.g, l.b);
      SolidPng(res, LayoutPath(l.name) + "/mask.png", 8, 8, 0, 0, 0, 0);
    }
    bundleDir = res + "/";
    plat::SetMessageHook([this](const std::string& m) { messages_.push_back(m); });
    plat::SetClockHook([this] { return now_; });

    // The globals the chooser uses are saved here and restored in TearDown.
    saved_ = {bgManager, sScreen, cursor, soundEngine};
    bgManager = &bg_;
    // Registered in kLayouts order, which the wrap tests depend on.
    for (const Layout& l : kLayouts) bg_.AddBackground(LayoutPath(l.name));
    screen_ = std::make_unique<TStartScreen>();
    sScreen = screen_.get();
    cursor_ = std::make_unique<TCursor>();
    cursor = cursor_.get();
    soundEngine = &sound_;

    // One tick of the chooser's 50 Hz counter per frame.
    bgChooserFrameHook = [this](int frame) {
      now_ += 20;
      auto it = script_.find(frame);
      if (it != script_.end()) it->second();
      // Fails the test by exception instead of hanging when Run never returns.
      if (frame > 2000) throw std::runtime_error("the chooser never returned");
    };
  }
  void TearDown() override {
    bgChooserFrameHook = nullptr;
    bgManager = saved_.bg;
    sScreen = saved_.screen;
    cursor = saved_.cursor;
    soundEngine = saved_.sound;
    plat::SetClockHook(nullptr);
    plat::SetMessageHook(nullptr);
    bundleDir = oldBundle_;
    ScreenTest::TearDown();
  }

  // Empty when no layout is current.
  std::string Shown() const { return bg_.current ? bg_.current->path : ""; }
  // One thumb sound plays per accepted change, so this counts steps taken.
  int Thumbs() const { return sound_.Count(sound_.sfx, "thumb"); }

  struct Saved {
    TBgManager* bg;
    TStartScreen* screen;
    TCursor* cursor;
    TSoundEngine* sound;
  } saved_{};
  TBgManager bg_;
  std::unique_ptr<TStartScreen> screen_;
  std::unique_ptr<TCursor> cursor_;
  editortest::RecordingSoundEngine sound_;
  std::map<int, std::function<void()>> script_;  // input pushed after frame n
  std::vector<std::string> messages_;
  std::uint32_t now_ = 100000;
  std::string oldBundle_;
};

// With a tick per frame a change pressed in frame 0 closes the cover in
// frames 1-14 and opens it in frames 15-28.
constexpr int kChangeFrames = 40;

TEST_F(BgChooserTest, OpensOnTheFirstLayoutInGrassZero) {
  bg_.LoadBackground(LayoutPath("park"));
  bg_.grassIndex = 2;
  // Escape returns 0 at once, yet the chooser has already switched to wiocha with grass 0, though
  // park and grass 2 were set.
  PushKeyTap(plat::kKeyEscape);
  EXPECT_EQ(bg_.Run(), 0);
  EXPECT_EQ(Shown(), "gfx/backgrounds/wiocha");
  EXPECT_EQ(bg_.grassIndex, 0);
}

TEST_F(BgChooserTest, StepsWrapBothWays) {
  struct Case {
    const char* label;
    std::vector<int> keys;  // one key per change, each after the last has ended
    const char* expected;
  };
  // Left from the first wraps to the last; six rights go round all six layouts back to the first.
  const Case cases[] = {
      {"previous from the first", {plat::kKeyLeft}, "market"},
      {"next", {plat::kKeyRight}, "plaza"},
      {"six nexts", std::vector<int>(6, plat::kKeyRight), "wiocha"},
      {"next then previous", {plat::kKeyRight, plat::kKeyLeft}, "wiocha"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sound_.sfx.clear();
    script_.clear();
    for (size_t i = 0; i < c.keys.size(); ++i) {
      const int key = c.keys[i];
      // Key i goes in after frame i × 40, when the change started by the key before it has ended.
      script_[static_cast<int>(i) * kChangeFrames] = [key] { PushKeyTap(key); };
    }
    script_[static_cast<int>(c.keys.size()) * kChangeFrames] = [] { PushKeyTap(plat::kKeyEscape); };
    EXPECT_EQ(bg_.Run(), 0);
    EXPECT_EQ(Shown(), LayoutPath(c.expected));
    EXPECT_EQ(Thumbs(), static_cast<int>(c.keys.size()));
  }
}

TEST_F(BgChooserTest, StepsDuringTheCoverSlideAreDropped) {
  // Pushed before Run, so it starts a change in frame 0; the right at frame 3 falls in the closing
  // slide and the left at frame 20 in the opening, and both are dropped.
  PushKeyTap(plat::kKeyRight);
  script_[3] = [] { PushKeyTap(plat::kKeyRight); };  // closing
  script_[20] = [] { PushKeyTap(plat::kKeyLeft); };  // opening
  script_[kChangeFrames] = [] { PushKeyTap(plat::kKeyEscape); };
  EXPECT_EQ(bg_.Run(), 0);
  EXPECT_EQ(Shown(), LayoutPath("plaza"));
  EXPECT_EQ(Thumbs(), 1);
}

TEST_F(BgChooserTest, RightAndLeftInOneFrameStepForwardOnce) {
  // Both taps are queued for the same frame; only the right is taken, giving plaza and one thumb.
  PushKeyTap(plat::kKeyRight);
  PushKeyTap(plat::kKeyLeft);
  script_[kChangeFrames] = [] { PushKeyTap(plat::kKeyEscape); };
  EXPECT_EQ(bg_.Run(), 0);
  EXPECT_EQ(Shown(), LayoutPath("plaza"));
  EXPECT_EQ(Thumbs(), 1);
}

TEST_F(BgChooserTest, LoadDuringAChangeTakesTheLayoutUnderTheCover) {
  struct Case {
    const char* label;
    int loadAfterFrame;
    int key;
    const char* expected;
  };
  // At frame 3 the cover is still closing over wiocha, so loading takes wiocha; at frame 20 it is
  // opening on plaza.
  const Case cases[] = {
      {"space while closing", 3, plat::kKeySpace, "wiocha"},
      {"enter while opening", 20, plat::kKeyReturn, "plaza"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    script_.clear();
    PushKeyTap(plat::kKeyRight);
    const int key = c.key;
    script_[c.loadAfterFrame] = [key] { PushKeyTap(key); };
    // A load returns 1 instead of 0, with grass still 0.
    EXPECT_EQ(bg_.Run(), 1);
    EXPECT_EQ(Shown(), LayoutPath(c.expected));
    EXPECT_EQ(bg_.grassIndex, 0);
  }
}

TEST_F(BgChooserTest, PreviewFadesInFromATenth) {
  std::vector<testsupport::Rgba> centre;
  // Replaces the SetUp hook to read the centre pixel after each frame; Escape after frame 11 ends
  // the run.
  bgChooserFrameHook = [&](int frame) {
    now_ += 20;
    centre.push_back(testsupport::ReadPixel(512, 368));
    if (frame == 11) PushKeyTap(plat::kKeyEscape);
  };
  // The backdrop is black here (its pictures are missing), so the preview
  // shows its colour scaled by the fade alpha.
  EXPECT_EQ(bg_.Run(), 0);
  ASSERT_GE(centre.size(), 12u);
  // Frame 0 shows about a tenth of wiocha's 200, 40; by frame 11 the colour is at full strength.
  EXPECT_NEAR(centre[0].r, 20, 3);
  EXPECT_NEAR(centre[0].g, 4, 3);
  EXPECT_NEAR(centre[11].r, 200, 3);
  EXPECT_NEAR(centre[11].g, 40, 3);
}

}  // namespace
