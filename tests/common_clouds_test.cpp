/*
 * Tests TCloud, a picture that drifts right in 0.1-pixel steps, and the TChmurki layer that holds
 * clouds in order. The timing tests run on a fake clock that starts at 1000, and the last test
 * draws real pixels on the test screen.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "common/clouds.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "shell_test_util.h"
#include "support/fake_clock.h"
#include "support/screen.h"

namespace {

using shelltest::SolidImage;

class Clouds : public testsupport::FakeClockTest {};

TEST_F(Clouds, StartCentredWithoutFraction) {
  // Centred with integer halves: x = 512 - 301 / 2 = 362 and y = 190 - 75 / 2 = 153; lastStep
  // takes the clock at creation.
  auto a = TCloud::Constructor(SolidImage(301, 75, 255, 255, 255), 40, 512, 190);
  EXPECT_EQ(a->x, 362.0f);
  EXPECT_EQ(a->y, 153);
  EXPECT_EQ(a->lastStep, 1000);
  auto b = TCloud::Constructor(SolidImage(200, 10, 255, 255, 255), 4, 0, 50);
  EXPECT_EQ(b->x, -100.0f);
  auto none = TCloud::Constructor(nullptr, 4, 70, 55);  // missing picture: 0 by 0
  EXPECT_EQ(none->x, 70.0f);
  EXPECT_EQ(none->y, 55);
}

TEST_F(Clouds, AtMostOneStepPerMoveAfterTheDelay) {
  auto c = TCloud::Constructor(SolidImage(200, 10, 255, 255, 255), 20, 100, 50);
  const float x0 = c->x;
  // A step needs at least the delay since lastStep: 19 ms is short of 20, and 20 is enough.
  now_ = 1019;
  c->Move();
  EXPECT_EQ(c->x, x0);
  now_ = 1020;
  c->Move();
  EXPECT_EQ(c->x, x0 + 0.1f);
  EXPECT_EQ(c->lastStep, 1020);
  now_ = 1035;
  c->Move();
  EXPECT_EQ(c->x, x0 + 0.1f);
  now_ = 11035;  // ten seconds without a call: still one step
  c->Move();
  EXPECT_EQ(c->x, x0 + 0.1f + 0.1f);
  EXPECT_EQ(c->lastStep, 11035);

  auto eager = TCloud::Constructor(SolidImage(10, 10, 255, 255, 255), 0, 100, 50);
  for (int i = 0; i < 3; ++i) eager->Move();  // the clock stands still
  // With delay 0 every Move steps; x starts at 100 - 10 / 2 = 95.
  EXPECT_EQ(eager->x, 95.0f + 0.1f + 0.1f + 0.1f);
}

TEST_F(Clouds, ClockWrapCountsAsElapsedTime) {
  now_ = 0xFFFFFFF0u;
  auto c = TCloud::Constructor(nullptr, 20, 100, 50);
  // Unsigned subtraction: 0x10 - 0xFFFFFFF0 wraps to 0x20, that is 32 ms, past the delay of 20.
  now_ = 0x10;  // 32 ms later
  c->Move();
  EXPECT_EQ(c->x, 100.0f + 0.1f);
}

TEST_F(Clouds, HalfTheClockWithoutAMoveStillMoves) {
  auto c = TCloud::Constructor(nullptr, 20, 100, 50);
  // 2^31 ms elapsed, negative if taken as a signed 32-bit difference, must still count as enough.
  now_ += 0x80000000u;  // 24.8 days on another screen
  c->Move();
  EXPECT_EQ(c->x, 100.0f + 0.1f);
}

TEST_F(Clouds, WrapToMinusPictureWidth) {
  auto c = TCloud::Constructor(SolidImage(200, 10, 255, 255, 255), 0, 100, 50);
  c->x = 1023.8f;
  // 1023.9 stays on screen; a step to 1024.05 wraps to minus the picture's width, or to 0 with no
  // picture.
  c->Move();
  EXPECT_EQ(c->x, 1023.8f + 0.1f);
  c->x = 1023.95f;
  c->Move();
  EXPECT_EQ(c->x, -200.0f);
  auto none = TCloud::Constructor(nullptr, 0, 100, 50);
  none->x = 1023.95f;
  none->Move();
  EXPECT_EQ(none->x, 0.0f);
}

TEST_F(Clouds, LayerMovesEveryCloudInOrder) {
  TChmurki layer;
  layer.Przesun();
  // An empty layer moves and draws nothing.
  layer.Rysuj();  // empty: nothing
  layer.DodajChmurke(nullptr, 4, 10, 10);
  layer.DodajChmurke(nullptr, 40, 20, 20);
  ASSERT_EQ(layer.clouds.size(), 2u);
  EXPECT_EQ(layer.clouds[1]->stepDelay, 40.0f);
  // 10 ms passes the first cloud's delay of 4 but not the second's 40.
  now_ += 10;
  layer.Przesun();
  EXPECT_EQ(layer.clouds[0]->x, 10.0f + 0.1f);
  EXPECT_EQ(layer.clouds[1]->x, 20.0f);
}

class CloudsOnScreen : public testsupport::ScreenTest {};

TEST_F(CloudsOnScreen, LaterCloudCoversEarlierOne) {
  TChmurki layer;
  // 40×40 squares centred at 100 and 120 span x 80–119 and 100–139, so they overlap at 100–119.
  layer.DodajChmurke(SolidImage(40, 40, 255, 0, 0), 4, 100, 100);
  layer.DodajChmurke(SolidImage(40, 40, 0, 255, 0), 4, 120, 100);
  plat::Cls();
  layer.Rysuj();
  // 85 is only red, 110 lies in the overlap and shows the green drawn last, 135 is only green, and
  // 145 is outside both.
  EXPECT_TRUE(testsupport::PixelNear(85, 100, {255, 0, 0}));
  EXPECT_TRUE(testsupport::PixelNear(110, 100, {0, 255, 0}));
  EXPECT_TRUE(testsupport::PixelNear(135, 100, {0, 255, 0}));
  EXPECT_TRUE(testsupport::PixelNear(145, 100, {0, 0, 0}));
}

}  // namespace
