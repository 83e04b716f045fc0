/*
 * Checks the software mouse pointer. A TCursor loads its picture when it is constructed, and each
 * Draw places that picture so a fixed hot spot lies on the mouse, using whatever blend and alpha
 * the caller has set. A missing picture gives one message and draws nothing. MoveMouse queues a
 * move and polls, so the position is current before Draw.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cursor.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "shell_test_util.h"
#include "support/screen.h"

namespace {

using testsupport::PixelNear;

class SoftwareCursor : public testsupport::ScreenTest {
 protected:
  // The hook may capture a test's local vector, so it is cleared before that vector goes away.
  void TearDown() override {
    plat::SetMessageHook(nullptr);
    ScreenTest::TearDown();
  }
  void MoveMouse(int x, int y) {
    testsupport::PushMouseMove(x, y);
    plat::PollEvents();
  }
  shelltest::TempBundle bundle_;
};

TEST_F(SoftwareCursor, HotSpotSitsOnTheMouse) {
  shelltest::SolidPng("gfx/coursors/kursorMain.png", 30, 20, 255, 0, 0);
  TCursor c;
  ASSERT_TRUE(c.image);
  MoveMouse(100, 100);
  plat::Cls();
  c.Draw();
  // A 30x20 picture drawn from (78, 92) for a mouse at (100, 100) puts the hot spot 22 pixels
  // right of and 8 pixels below the picture's corner, so red ends at (107, 111).
  EXPECT_TRUE(PixelNear(78, 92, {255, 0, 0}));
  EXPECT_TRUE(PixelNear(107, 111, {255, 0, 0}));
  EXPECT_TRUE(PixelNear(77, 92, {0, 0, 0}));
  EXPECT_TRUE(PixelNear(78, 91, {0, 0, 0}));
  EXPECT_TRUE(PixelNear(108, 111, {0, 0, 0}));

  MoveMouse(0, 0);
  plat::Cls();
  c.Draw();
  // At the screen corner the picture starts at (-22, -8), so only its part up to (7, 11) shows.
  EXPECT_TRUE(PixelNear(0, 0, {255, 0, 0}));
  EXPECT_TRUE(PixelNear(7, 11, {255, 0, 0}));
  EXPECT_TRUE(PixelNear(8, 0, {0, 0, 0}));

  // The caller's drawing state applies to the pointer.
  MoveMouse(100, 100);
  plat::Cls();
  plat::SetBlend(plat::Blend::Alpha);
  plat::SetAlpha(0.5f);
  c.Draw();
  EXPECT_TRUE(PixelNear(90, 100, {128, 0, 0}, 4));
}

TEST_F(SoftwareCursor, MissingPictureIsReportedOnceAndDrawsNothing) {
  std::vector<std::string> messages;
  plat::SetMessageHook([&](const std::string& m) { messages.push_back(m); });
  TCursor c;
  EXPECT_EQ(messages, std::vector<std::string>{"Nie mozna zaladowac kursora"});
  MoveMouse(100, 100);
  plat::Cls();
  c.Draw();
  EXPECT_TRUE(PixelNear(90, 100, {0, 0, 0}));
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
