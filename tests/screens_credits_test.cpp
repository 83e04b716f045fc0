/*
 * Drives the credits screen frame by frame through a hook the screen calls once per frame. The
 * fixture records which page each frame drew, runs any action scripted for that frame, and turns a
 * screen that never ends into a failure. Each role and person picture is one solid colour, so a
 * single pixel read tells which picture was drawn and how opaque it was. The tests cover page
 * timing, how alpha and scale grow within a page, which inputs end the screen, and what a second
 * showing carries over from the first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/title_backdrop.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "screens/credits.h"
#include "screens_fixture.h"
#include "support/screen.h"

namespace {

using testsupport::PixelNear;
using testsupport::PushKeyTap;
using testsupport::Rgba;

// Five pages, each pairing one role picture with one person picture; picture k of each kind
// belongs to page k.
const char* const kRoles[5] = {"team leader", "programming", "graphics", "music sfx",
                               "special t to"};
// Distinct pure colours, so a sampled pixel identifies the page; the person colours are half
// intensity and differ from every role colour.
const Rgba kRoleColours[5] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}};
const Rgba kPersonColours[5] = {
    {128, 0, 0}, {0, 128, 0}, {0, 0, 128}, {128, 128, 0}, {0, 128, 128}};
// Backdrop colour; the blended colours checked below are computed against it.
const Rgba kSky{90, 160, 230};

class CreditsTest : public screenstest::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    for (int k = 0; k < 5; ++k) {
      SolidPng(std::string("gfx/credits/") + kRoles[k] + ".png", 100, 20, kRoleColours[k]);
      SolidPng("gfx/credits/person" + std::to_string(k + 1) + ".png", 120, 30, kPersonColours[k]);
    }
    SolidPng("gfx/startscreen/niebo.jpg", 128, 256, kSky);
    savedBackdrop_ = titleBackdrop;
    backdrop_ = std::make_unique<TTitleBackdrop>();
    backdrop_->fade = 1;
    // Frame numbers must arrive as 1, 2, 3 and so on: frames_ starts at 0 and each call must be
    // exactly one more. The page is recorded before the script runs. Throwing past frame 3000
    // turns a screen that never ends into a test failure instead of a hang.
    creditsFrameHook = [this](int frame) {
      EXPECT_EQ(frame, frames_ + 1);
      frames_ = frame;
      pages_.push_back(credits_.page);
      auto it = script_.find(frame);
      if (it != script_.end()) it->second();
      if (frame > 3000) throw std::runtime_error("the credits never ended");
    };
  }
  // The hook captures this, so it is cleared first; the global backdrop pointer is put back only
  // after the fixture's own backdrop is destroyed.
  void TearDown() override {
    creditsFrameHook = nullptr;
    backdrop_.reset();
    titleBackdrop = savedBackdrop_;
    ScreensTest::TearDown();
  }
  // Resets only the per-showing counters, not credits_, so calling Show twice tests what the
  // screen object keeps between showings.
  void Show() {
    frames_ = 0;
    pages_.clear();
    credits_.pokaz();
  }

  TCredits credits_;
  std::map<int, std::function<void()>> script_;
  int frames_ = 0;
  std::vector<int> pages_;  // the page drawn in each frame

 private:
  TTitleBackdrop* savedBackdrop_ = nullptr;
  std::unique_ptr<TTitleBackdrop> backdrop_;
};

// Runs of equal pages: (page, frames).
std::vector<std::pair<int, int>> Runs(const std::vector<int>& pages) {
  // Example: pages {0, 0, 1, 0} give {(0, 2), (1, 1), (0, 1)}; a page that comes back later starts
  // a new run.
  std::vector<std::pair<int, int>> runs;
  for (int p : pages) {
    if (runs.empty() || runs.back().first != p) runs.emplace_back(p, 0);
    ++runs.back().second;
  }
  return runs;
}

TEST_F(CreditsTest, FirstShowingGoesTwiceThroughThePagesThenEnds) {
  // On each page's last frame the alpha is 1.6: drawn fully opaque.
  std::vector<std::pair<Rgba, Rgba>> lastFrames;
  for (int k = 0; k < 10; ++k) {
    // Page k ends at frame 241(k + 1); alpha grows by 0.005 a frame from 0.4, so 0.4 + 240 × 0.005
    // = 1.6 there.
    script_[241 * (k + 1)] = [&lastFrames] {
      lastFrames.emplace_back(testsupport::ReadPixel(512, 320), testsupport::ReadPixel(512, 380));
    };
  }
  EXPECT_EQ(credits_.scale, 1.28f);
  EXPECT_EQ(credits_.alpha, 0.4f);
  Show();
  // Ten full pages of 241 frames, two passes, then 111 frames into the third pass: 2410 + 111 =
  // 2521.
  EXPECT_EQ(frames_, 2521);
  const std::vector<std::pair<int, int>> want = {{0, 241}, {1, 241}, {2, 241}, {3, 241},
                                                 {4, 241}, {0, 241}, {1, 241}, {2, 241},
                                                 {3, 241}, {4, 241}, {0, 111}};
  EXPECT_EQ(Runs(pages_), want);
  ASSERT_EQ(lastFrames.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    const Rgba& role = lastFrames[k].first;
    const Rgba& person = lastFrames[k].second;
    // k % 5 maps the second pass back onto the same five pictures.
    EXPECT_EQ(
        (std::vector<int>{role.r, role.g, role.b}),
        (std::vector<int>{kRoleColours[k % 5].r, kRoleColours[k % 5].g, kRoleColours[k % 5].b}));
    EXPECT_EQ((std::vector<int>{person.r, person.g, person.b}),
              (std::vector<int>{kPersonColours[k % 5].r, kPersonColours[k % 5].g,
                                kPersonColours[k % 5].b}));
  }
  // The pictures are held only while the screen shows.
  for (const auto& image : credits_.nameImages) EXPECT_FALSE(image);
  for (const auto& image : credits_.roleImages) EXPECT_FALSE(image);
}

TEST_F(CreditsTest, PagesFadeInAndGrowAboutTheirCentres) {
  // Blend at alpha 0.4: red 0.4 × 255 + 0.6 × 90 = 156, green 0.6 × 160 = 96, blue 0.6 × 230 =
  // 138. A width of 100 × 1.28 = 128 centred on 512 spans 448 to 575, so 449 is inside and 447 is
  // sky.
  script_[1] = [] {
    // Alpha 0.4 over the sky; the 100 px role picture 128 px wide.
    EXPECT_TRUE(PixelNear(512, 320, {156, 96, 138}, 3));
    EXPECT_TRUE(PixelNear(449, 320, {156, 96, 138}, 3));
    EXPECT_TRUE(PixelNear(447, 320, kSky));
  };
  // Scale grows by 0.001 a frame: 1.28 + 239 × 0.001 = 1.519 at frame 240. Half of 151.9 is about
  // 76, so the left edge lies near 436.
  script_[240] = [] {
    // Scale 1.519: 151.9 px wide about x 512.
    EXPECT_TRUE(PixelNear(437, 320, kRoleColours[0]));
    EXPECT_TRUE(PixelNear(435, 320, kSky));
  };
  // The click ends the showing right after the first page's last frame, so no second page is
  // drawn.
  script_[241] = [] { testsupport::PushClick(10, 10); };
  Show();
  EXPECT_EQ(frames_, 241);
}

TEST_F(CreditsTest, SecondShowingStartsWhereTheFirstStopped) {
  script_[100] = [] { testsupport::PushClick(10, 10); };
  Show();
  ASSERT_EQ(frames_, 100);
  // pageFrame counts frames within the page that was showing, so it reads 100 after a 100-frame
  // showing.
  EXPECT_EQ(credits_.pageFrame, 100);

  credits_.page = 3;  // whatever was left: a showing starts on page 0
  plat::ResetInput();
  script_.clear();
  // Carried over from pageFrame 100: alpha 0.4 + 100 × 0.005 = 0.9 and scale 1.28 + 100 × 0.001 =
  // 1.38 on the first frame.
  script_[1] = [this] {
    EXPECT_EQ(credits_.page, 0);
    EXPECT_EQ(credits_.pageFrame, 100);
    EXPECT_NEAR(credits_.alpha, 0.9f, 1e-4);
    EXPECT_NEAR(credits_.scale, 1.38f, 1e-4);
  };
  script_[150] = [] { testsupport::PushClick(10, 10); };
  Show();
  EXPECT_EQ(frames_, 150);
  // Page 0 has 241 − 100 = 141 frames left, then page 1 shows for 9 frames until the click at 150.
  const std::vector<std::pair<int, int>> want = {{0, 141}, {1, 9}};
  EXPECT_EQ(Runs(pages_), want);
}

TEST_F(CreditsTest, ClickOrTypedCharacterEndsIt) {
  const struct {
    const char* what;
    std::function<void()> push;
    bool ends;
  } cases[] = {
      {"left click", [] { testsupport::PushClick(300, 300); }, true},
      {"right click", [] { testsupport::PushClick(300, 300, plat::kMouseRight); }, false},
      {"letter", [] { PushKeyTap('K'); }, true},
      {"digit", [] { PushKeyTap('7'); }, true},
      {"space", [] { PushKeyTap(plat::kKeySpace); }, true},
      {"return", [] { PushKeyTap(plat::kKeyReturn); }, true},
      {"esc", [] { PushKeyTap(plat::kKeyEscape); }, true},
      {"backspace", [] { PushKeyTap(plat::kKeyBackspace); }, true},
      {"delete", [] { PushKeyTap(46); }, true},
      {"arrow", [] { PushKeyTap(plat::kKeyLeft); }, false},
      {"shift alone", [] { PushKeyTap(plat::kKeyLShift); }, false},
  };
  // Each case pushes its input at frame 3. An input that ends the screen stops it after 3 frames;
  // otherwise the left click at frame 6 ends it after 6.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ResetInput();
    script_.clear();
    script_[3] = c.push;
    script_[6] = [] { testsupport::PushClick(300, 300); };
    Show();
    EXPECT_EQ(frames_, c.ends ? 3 : 6);
  }
}

TEST_F(CreditsTest, CharactersTypedBeforeTheyOpenAreDropped) {
  // Return chose them on the title screen; its character is still queued.
  PushKeyTap(plat::kKeyReturn);
  PushKeyTap(plat::kKeySpace);
  // Polling queues both keys before the screen opens. The screen then runs until the Q at frame 5,
  // so neither early key ended it.
  plat::PollEvents();
  script_[5] = [] { PushKeyTap('Q'); };
  Show();
  EXPECT_EQ(frames_, 5);
}

// The quit at frame 2 does not end the credits, the click at 4 does, and the close request is
// still set afterwards.
TEST_F(CreditsTest, CloseRequestIsLeftPending) {
  script_[2] = [] { testsupport::PushQuit(); };
  script_[4] = [] { testsupport::PushClick(300, 300); };
  Show();
  EXPECT_EQ(frames_, 4);
  EXPECT_TRUE(plat::AppTerminate());
}

}  // namespace
