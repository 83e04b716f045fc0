// The title scene kept offscreen against drawing it anew, pixel for pixel,
// with the game's own pictures while the clouds drift and buttons light up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "common/globals.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "shell/start_screen.h"
#include "sound/sound_engine.h"
#include "support/paths.h"
#include "support/screen.h"

namespace {

class SilentEngine : public TSoundEngine {
 public:
  void PlaySfx(const std::string&) override {}
};

class TitleKept : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    plat::SetClockHook([this] { return now_; });
    savedBundle_ = bundleDir;
    bundleDir = TestResourceDir();
    savedEngine_ = soundEngine;
    soundEngine = &engine_;
    screen_ = std::make_unique<TStartScreen>();
  }
  void TearDown() override {
    screen_.reset();
    soundEngine = savedEngine_;
    bundleDir = savedBundle_;
    plat::SetClockHook(nullptr);
    ScreenTest::TearDown();
  }

  plat::PixmapRef Frame(bool kept) {
    screen_->keepScene = kept;
    plat::Cls();
    screen_->Rysuj(0);
    return plat::GrabPixmap(0, 0, plat::kScreenWidth, plat::kScreenHeight);
  }

  std::uint32_t now_ = 100000;
  std::string savedBundle_;
  SilentEngine engine_;
  TSoundEngine* savedEngine_ = nullptr;
  std::unique_ptr<TStartScreen> screen_;
};

// In a 1024x768 window the frame is drawn in the window's own buffer; in
// any other size offscreen first, then scaled into the window.
class TitleKeptSized : public TitleKept, public ::testing::WithParamInterface<int> {};

TEST_P(TitleKeptSized, KeptSceneMatchesDrawingAnewWhileCloudsDriftAndButtonsLight) {
  if (GetParam() != plat::kScreenWidth) {
    screen_.reset();
    plat::OpenDisplay(GetParam(), GetParam() * 3 / 4, 0, 60);  // the next set-up closes it
    screen_ = std::make_unique<TStartScreen>();
  }
  ASSERT_TRUE(screen_->skyImage && screen_->cloudImage1 && screen_->titleImage);
  testsupport::PushMouseMove(5, 5);
  plat::PollEvents();
  // The fade-in is drawn as it always was.
  for (int i = 0; i < 10; ++i) Frame(true);
  ASSERT_GE(screen_->fade, 1.0f);
  // Over the buttons and off them again, one cloud wrapping round the edge.
  screen_->clouds.clouds[2]->x = 1023.95f;
  const int mouseY[] = {5, 230, 230, 315, 5, 715, 5, 5};
  for (int frame = 0; frame < 40; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    now_ += frame % 5 == 4 ? 1000 : 17;
    testsupport::PushMouseMove(500, mouseY[frame % 8]);
    plat::PollEvents();
    screen_->SprawdzPrzyciski();
    const plat::PixmapRef kept = Frame(true);
    // Same clock: drawing anew moves no cloud further.
    const plat::PixmapRef anew = Frame(false);
    ASSERT_TRUE(kept && anew);
    const auto diff = std::mismatch(kept->rgba.begin(), kept->rgba.end(), anew->rgba.begin());
    if (diff.first != kept->rgba.end()) {
      const long at = static_cast<long>(diff.first - kept->rgba.begin()) / 4;
      ADD_FAILURE() << "differs first at (" << at % plat::kScreenWidth << ", "
                    << at / plat::kScreenWidth << ")";
    }
    float sx, sy;
    plat::GetScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(plat::GetBlend(), plat::Blend::Alpha);
  }
  EXPECT_LT(screen_->clouds.clouds[2]->x, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(WindowWidths, TitleKeptSized, ::testing::Values(1024, 800));

}  // namespace
