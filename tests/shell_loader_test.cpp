/*
 * Draws the TLoader loading screen and checks its pixels: the picture at a fixed place, a white
 * bar at 60 percent alpha that widens by one nineteenth of 184 px per step, and the drawing state
 * the loader leaves for the next screen. The fixture's TempBundle points bundleDir at an empty
 * folder, so only the pictures a test writes with SolidPng exist.
 */
#include <gtest/gtest.h>

#include "common/globals.h"
#include "platform/gfx.h"
#include "shell/loader.h"
#include "shell_test_util.h"
#include "support/screen.h"

namespace {

using testsupport::PixelNear;
using testsupport::Rgba;

class LoadingScreen : public testsupport::ScreenTest {
 protected:
  // Lives as long as the fixture, so bundleDir points at the temporary folder for the whole test
  // and is restored afterwards.
  shelltest::TempBundle bundle_;
};

TEST_F(LoadingScreen, BarGrowsOverNineteenSteps) {
  shelltest::SolidPng("gfx/loader/loading.png", 8, 8, 255, 0, 0);
  TLoader l;
  EXPECT_EQ(l.progress, 0);
  EXPECT_EQ(l.total, 19);

  plat::SetColor(0, 255, 0);
  plat::DrawRect(0, 0, 1024, 768);  // an older frame must not show through
  plat::SetColor(255, 255, 255);
  l.add();
  l.rysuj();
  const Rgba bg{180, 200, 220};
  // Worked out per channel: 255 x 0.6 + 180 x 0.4 = 225, 255 x 0.6 + 200 x 0.4 = 233, 255 x 0.6 +
  // 220 x 0.4 = 241.
  const Rgba bar{225, 233, 241};  // white at alpha 0.6 over the clear colour
  EXPECT_TRUE(PixelNear(10, 10, bg));
  EXPECT_TRUE(PixelNear(385, 303, {255, 0, 0}));  // picture's corner at (384, 302)
  EXPECT_TRUE(PixelNear(383, 303, bg));
  // 184 / 19 = 9.684 px wide from x 425, 17 px high from y 416.
  EXPECT_TRUE(PixelNear(425, 416, bar));
  EXPECT_TRUE(PixelNear(433, 432, bar));
  EXPECT_TRUE(PixelNear(424, 420, bg));
  EXPECT_TRUE(PixelNear(436, 420, bg));
  EXPECT_TRUE(PixelNear(430, 415, bg));
  EXPECT_TRUE(PixelNear(430, 433, bg));

  // After 19 steps the bar fills all 184 px from x 425, so its last column is 608 and 609 is
  // background.
  for (int step = 2; step <= 19; ++step) l.add();
  l.rysuj();
  EXPECT_EQ(l.progress, 19);
  EXPECT_TRUE(PixelNear(425, 420, bar));
  EXPECT_TRUE(PixelNear(608, 432, bar));
  EXPECT_TRUE(PixelNear(609, 420, bg));
  EXPECT_TRUE(PixelNear(608, 433, bg));

  // What the next screen finds.
  EXPECT_EQ(plat::GetAlpha(), 1.0f);
  EXPECT_EQ(plat::GetBlend(), plat::Blend::Alpha);
  int r, g, b;
  plat::GetColor(r, g, b);
  EXPECT_EQ(r + g + b, 3 * 255);
  plat::GetClsColor(r, g, b);
  EXPECT_EQ(r, 180);
  EXPECT_EQ(g, 200);
  EXPECT_EQ(b, 220);
}

TEST_F(LoadingScreen, MissingPictureStillShowsBar) {
  TLoader l;
  // The bundle holds no loading.png here, so the image stays empty. Update still advances
  // progress, as add does, and the bar is still drawn.
  EXPECT_FALSE(l.image);
  l.Update();
  l.rysuj();
  EXPECT_EQ(l.progress, 1);
  EXPECT_TRUE(PixelNear(385, 303, {180, 200, 220}));
  EXPECT_TRUE(PixelNear(430, 420, {225, 233, 241}));
}

}  // namespace
