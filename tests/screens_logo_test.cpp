#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/cursor.h"
#include "common/globals.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "screens/logo.h"
#include "screens_fixture.h"
#include "support/paths.h"
#include "support/screen.h"

namespace {

using testsupport::PixelNear;
using testsupport::Rgba;

const Rgba kClear{180, 200, 220};
const Rgba kBar{126, 145, 242};
const Rgba kRed{200, 30, 30};
const Rgba kArc{250, 220, 40};
const Rgba kFrame{250, 250, 250};
const Rgba kTagline{30, 60, 140};
// One colour per letter, k e l v o r a.
const Rgba kLetters[7] = {{255, 0, 255}, {0, 160, 0},  {0, 200, 200}, {120, 60, 0},
                          {255, 128, 0}, {90, 0, 160}, {0, 0, 0}};

class IntroTest : public screenstest::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    SolidPng("gfx/logo/czerw z cieniem.png", 280, 100, kRed);
    // The arc and the frame only in the strip where they show alone.
    SolidPng("gfx/logo/luk.png", 529, 20, kArc);
    SolidPng("gfx/logo/biala ramka.png", 529, 6, kFrame);
    SolidPng("gfx/logo/tagline.png", 529, 30, kTagline);
    const char* names[7] = {"k", "e", "l", "v", "o", "r", "a"};
    for (int i = 0; i < 7; ++i)
      SolidPng(std::string("gfx/logo/") + names[i] + ".png", 20, 20, kLetters[i]);
  }
  void TearDown() override {
    logoFrameHook = nullptr;
    ScreensTest::TearDown();
  }

  // Stage `stage` with its clock at `t`: one frame drawn.
  int DrawAt(TLogo& logo, int t) {
    now_ = stageStart_ + static_cast<std::uint32_t>(t);
    plat::Cls();
    return logo.Draw();
  }
  void StartStage(TLogo& logo, int stage) {
    logo.stage = stage;
    logo.timer.reset();
    stageStart_ = now_;
  }
  // Top row of letter i's colour in its column between y 200 and 420.
  static int LetterTop(const TLogo& logo, int i) {
    plat::PixmapRef column = plat::GrabPixmap(logo.letterX[i] + 10, 200, 1, 220);
    for (int y = 0; y < column->height; ++y) {
      const std::uint8_t* p = column->At(0, y);
      const Rgba& c = kLetters[i];
      if (std::abs(p[0] - c.r) <= 3 && std::abs(p[1] - c.g) <= 3 && std::abs(p[2] - c.b) <= 3) {
        return 200 + y;
      }
    }
    return -1;
  }

  std::uint32_t stageStart_ = 0;
};

TEST(IntroTimer, ElapsedTimeSurvivesTheClockWrap) {
  std::uint32_t now = 0xFFFFFF00u;
  plat::SetClockHook([&now] { return now; });
  ATimer timer;
  EXPECT_EQ(timer.elapsed, 0);
  now += 0x200;  // past the wrap
  EXPECT_EQ(timer.ticks(), 0x200);
  EXPECT_EQ(timer.elapsed, 0x200);
  timer.reset();
  now += 7;
  EXPECT_EQ(timer.ticks(), 7);
  plat::SetClockHook(nullptr);
}

TEST_F(IntroTest, LayoutFollowsTheLogoCorner) {
  TLogo logo;
  EXPECT_EQ((std::array<int, 7>{262, 342, 422, 502, 622, 662, 742}), logo.letterX);
  EXPECT_EQ((std::array<int, 7>{330, 330, 330, 330, 315, 315, 315}), logo.letterY);
  EXPECT_EQ((std::array<int, 7>{-1, -1, -1, -1, -1, -1, -1}), logo.landed);
  EXPECT_EQ(logo.stage, 0);
}

// The timed stages end on the first frame past their time.
TEST_F(IntroTest, TimedStagesEndOnTheirFirstFramePastTheirTime) {
  const struct {
    int stage;
    int lastWithin;  // the stage clock's last reading that keeps the stage
  } cases[] = {{0, 500}, {1, 500}, {2, 808}, {3, 1408}, {6, 500}, {7, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    TLogo logo;
    StartStage(logo, c.stage);
    EXPECT_EQ(DrawAt(logo, c.lastWithin), 0);
    EXPECT_EQ(logo.stage, c.stage);
    const int result = DrawAt(logo, c.lastWithin + 1);
    if (c.stage == 7) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(logo.stage, 7);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(logo.stage, c.stage + 1);
      EXPECT_EQ(logo.timer.ticks(), 0);  // the next stage counts from here
    }
  }
}

TEST_F(IntroTest, LettersLandAndSettleAtTheirTimes) {
  const struct {
    int stage;
    std::vector<int> letters;
    std::vector<int> landedAt;
    int overAt;
  } cases[] = {{4, {0, 1, 2}, {431, 531, 714}, 1797},
               {5, {3, 4, 5, 6}, {691, 558, 466, 416}, 1774}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    TLogo logo;
    StartStage(logo, c.stage);
    int t = 0;
    while (logo.stage == c.stage && t < 3000) DrawAt(logo, t++);
    EXPECT_EQ(t - 1, c.overAt);
    for (size_t k = 0; k < c.letters.size(); ++k) {
      EXPECT_EQ(logo.landed[c.letters[k]], c.landedAt[k]) << "letter " << c.letters[k];
    }
  }
}

TEST_F(IntroTest, LetterFallsThenHopsTwiceAboveItsRestLine) {
  TLogo logo;
  StartStage(logo, 4);
  DrawAt(logo, 380);
  EXPECT_EQ(LetterTop(logo, 0), 280) << "falling: y = t - 100";
  DrawAt(logo, 431);
  EXPECT_EQ(LetterTop(logo, 0), 331) << "drawn below its rest line on landing";
  const struct {
    int e;  // degrees, one every 3 ms after landing
    int top;
  } cases[] = {{0, 330}, {71, 305}, {180, 330}, {245, 314}, {360, 330}, {361, 330}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.e);
    DrawAt(logo, 431 + 3 * c.e);
    EXPECT_EQ(LetterTop(logo, 0), c.top);
  }
}

TEST_F(IntroTest, StagesDrawTheirPartsInTheirColours) {
  TLogo logo;
  // Stage 1 halfway: the panel at half alpha over the clear colour.
  plat::SetClsColor(kClear.r, kClear.g, kClear.b);
  StartStage(logo, 1);
  DrawAt(logo, 250);
  EXPECT_TRUE(PixelNear(300, 350, {190, 115, 125}, 4));

  // Stage 2 on its last frame: bar and frame at full alpha, the bar 529
  // wide reaching x 253.
  StartStage(logo, 2);
  DrawAt(logo, 809);
  EXPECT_EQ(logo.stage, 3);
  EXPECT_TRUE(PixelNear(253, 350, kBar));
  EXPECT_TRUE(PixelNear(252, 350, kRed));
  EXPECT_TRUE(PixelNear(781, 350, kBar));
  EXPECT_TRUE(PixelNear(782, 350, kClear));
  EXPECT_TRUE(PixelNear(400, 302, kFrame));

  // Stage 3 up to 100 ms hides the whole arc; then the arc shows left of
  // 253 + 200 ln(t / 100).
  StartStage(logo, 3);
  DrawAt(logo, 100);
  EXPECT_TRUE(PixelNear(260, 310, kBar));
  DrawAt(logo, 200);  // w = 138.6: the arc up to x 391
  EXPECT_TRUE(PixelNear(390, 310, kArc));
  EXPECT_TRUE(PixelNear(392, 310, kBar));
  EXPECT_TRUE(PixelNear(300, 350, kRed));
  EXPECT_TRUE(PixelNear(600, 350, kBar));

  // Stage 6 halfway: the tagline at half alpha under the assembled logo.
  StartStage(logo, 6);
  DrawAt(logo, 250);
  EXPECT_TRUE(PixelNear(400, 420, {105, 130, 180}, 4));
  EXPECT_TRUE(PixelNear(272, 340, kLetters[0]));
  EXPECT_TRUE(PixelNear(752, 325, kLetters[6]));
}

class IntroRun : public IntroTest {
 protected:
  // Plays Logo() with the clock 10 ms further every frame; returns the
  // number of frames presented.
  int Play(const std::function<void(int)>& script = nullptr) {
    int presented = 0;
    logoFrameHook = [&](int frame) {
      EXPECT_EQ(frame, presented);
      ++presented;
      if (script) script(frame);
      now_ += 10;
      if (frame > 5000) throw std::runtime_error("the intro never ended");
    };
    Logo();
    return presented;
  }
};

TEST_F(IntroRun, PlaysToItsEndLeavingTheLoadingColour) {
  // A cursor exists, but the intro shows none.
  SolidPng("gfx/coursors/kursorMain.png", 30, 30, {255, 0, 0});
  TCursor pointer;
  TCursor* savedCursor = cursor;
  cursor = &pointer;
  MoveTo(100, 100);
  std::vector<Rgba> underMouse;
  // Keys other than Space and Return, and clicks, don't end it.
  const int presented = Play([&](int frame) {
    underMouse.push_back(testsupport::ReadPixel(100, 100));
    if (frame == 5) {
      testsupport::PushKeyTap(plat::kKeyEscape);
      testsupport::PushKeyTap('A');
      testsupport::PushClick(100, 100);
    }
  });
  cursor = savedCursor;
  // Each stage ends on its first reading past its time, 10 ms apart: 510,
  // 510, 810, 1410, 1810 (letter 2 landed at 720), 1790 (letter 3 at 700),
  // 510 and 1010; the first stage reads from 0, the others from 10, and
  // the very last frame is not presented.
  EXPECT_EQ(presented, 52 + 51 + 81 + 141 + 181 + 179 + 51 + 100);
  for (const Rgba& c : underMouse) ASSERT_EQ(c.r, kClear.r);
  int r, g, b;
  plat::GetClsColor(r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{180, 200, 220}));
  // The last frame holds the whole logo.
  EXPECT_TRUE(PixelNear(400, 425, kTagline));
}

TEST_F(IntroRun, SpaceOrReturnEndsItOnTheNextFrame) {
  const struct {
    const char* what;
    std::vector<int> keys;
    int pushedAtFrame;  // -1: before the intro starts
    int presented;
    bool returnLeftPending;
  } cases[] = {
      {"space", {plat::kKeySpace}, 3, 4, false},
      {"return", {plat::kKeyReturn}, 3, 4, false},
      {"space and return in one frame", {plat::kKeySpace, plat::kKeyReturn}, 3, 4, true},
      {"space before the intro", {plat::kKeySpace}, -1, 0, false},
      {"return before the intro", {plat::kKeyReturn}, -1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ResetInput();
    auto push = [&c] {
      for (int k : c.keys) testsupport::PushKeyTap(k);
    };
    if (c.pushedAtFrame < 0) push();
    const int presented = Play([&](int frame) {
      if (frame == c.pushedAtFrame) push();
    });
    EXPECT_EQ(presented, c.presented);
    EXPECT_EQ(plat::KeyHit(plat::kKeyReturn) != 0, c.returnLeftPending);
  }
}

TEST_F(IntroRun, CloseRequestIsLeftToTheTitleScreen) {
  const int presented = Play([](int frame) {
    if (frame == 2) testsupport::PushQuit();
    if (frame == 4) testsupport::PushKeyTap(plat::kKeySpace);
  });
  EXPECT_EQ(presented, 5);
  EXPECT_TRUE(plat::AppTerminate());
}

// The game's own pictures, assembled as the last stage shows them.
class IntroPictures : public screenstest::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    oldBundle_ = bundleDir;
    bundleDir = TestResourceDir();
  }
  void TearDown() override {
    bundleDir = oldBundle_;
    ScreensTest::TearDown();
  }
  static plat::PixmapRef Assembled(TLogo& logo) {
    logo.stage = 7;
    logo.timer.reset();
    plat::SetClsColor(kClear.r, kClear.g, kClear.b);
    plat::Cls();
    logo.Draw();
    return plat::GrabPixmap(0, 0, plat::kScreenWidth, plat::kScreenHeight);
  }

 private:
  std::string oldBundle_;
};

// Each letter's footprint is what it changes on the logo without letters:
// all seven end on one line, and the last stays inside the white border.
TEST_F(IntroPictures, NameStandsOnOneLineInsideTheFrame) {
  TLogo logo;
  const std::array<plat::ImageRef, 7> letters = logo.letters;
  logo.letters = {};
  const plat::PixmapRef bare = Assembled(logo);
  ASSERT_TRUE(bare);

  // The border's inner edge on the right, at the body's middle row.
  int border = 745;
  while (border < 800) {
    const std::uint8_t* p = bare->At(border, 350);
    if (p[0] > 235 && p[1] > 235 && p[2] > 235) break;
    ++border;
  }
  ASSERT_LT(border, 790);

  struct Box {
    int left = 9999, right = -1, bottom = -1;
  };
  std::array<Box, 7> boxes;
  for (int i = 0; i < 7; ++i) {
    logo.letters = {};
    logo.letters[i] = letters[i];
    const plat::PixmapRef drawn = Assembled(logo);
    for (int y = 250; y < 420; ++y) {
      for (int x = 240; x < 800; ++x) {
        if (std::memcmp(bare->At(x, y), drawn->At(x, y), 3) == 0) continue;
        boxes[i].left = std::min(boxes[i].left, x);
        boxes[i].right = std::max(boxes[i].right, x);
        boxes[i].bottom = std::max(boxes[i].bottom, y);
      }
    }
    ASSERT_GE(boxes[i].right, 0) << "letter " << i << " draws nothing";
  }
  for (int i = 1; i < 7; ++i) {
    EXPECT_NEAR(boxes[i].bottom, boxes[0].bottom, 2) << "letter " << i;
    EXPECT_LT(boxes[i - 1].right, boxes[i].left) << "letters " << i - 1 << " and " << i;
  }
  EXPECT_LE(boxes[6].right, border - 2)
      << "the last letter reaches x " << boxes[6].right << ", the border starts at " << border;
}

}  // namespace
