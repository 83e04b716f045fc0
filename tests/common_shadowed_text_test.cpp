/*
 * Tests DrawShadowedText. It draws a string as black, grey and given-colour copies, aligned by its
 * measured width, then leaves the drawing colour white and any given font current. The fixture's
 * Draw clears to blue, draws at y 300 and grabs a 400x60 frame at (100, 280) for comparison.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/shadowed_text.h"
#include "platform/gfx.h"
#include "support/paths.h"
#include "support/screen.h"

namespace {

const std::string kText = "Floravia 101";

class ShadowedText : public testsupport::ScreenTest {
 protected:
  // The frame around the text, drawn on blue.
  plat::PixmapRef Draw(int x, int alignment) {
    plat::SetClsColor(0, 0, 255);
    plat::Cls();
    DrawShadowedText(kText, x, 300, nullptr, alignment, 255, 0, 0);
    return plat::GrabPixmap(100, 280, 400, 60);
  }
};

TEST_F(ShadowedText, AlignmentShiftsByMeasuredWidth) {
  plat::SetFont(nullptr);
  const int w = plat::TextWidth(kText);
  ASSERT_GT(w, 2);
  const auto left = Draw(200, 0);
  // Alignment 1 shifts the text left by w / 2, rounded down, and alignment 2 by the whole width; 3
  // and -1 act as 0.
  EXPECT_EQ(Draw(200 + w / 2, 1)->rgba, left->rgba);
  EXPECT_EQ(Draw(200 + w, 2)->rgba, left->rgba);
  EXPECT_EQ(Draw(200, 3)->rgba, left->rgba);
  EXPECT_EQ(Draw(200, -1)->rgba, left->rgba);
}

TEST_F(ShadowedText, ThreeCopiesAndColourLeftWhite) {
  // Red is set first, so white afterwards comes from the call rather than from before it.
  plat::SetColor(255, 0, 0);
  const auto frame = Draw(200, 0);
  int red = 0, black = 0, grey = 0;
  for (int y = 0; y < frame->height; ++y) {
    for (int x = 0; x < frame->width; ++x) {
      const auto* p = frame->At(x, y);
      if (p[0] > 240 && p[1] < 15 && p[2] < 15) ++red;
      if (p[0] < 15 && p[1] < 15 && p[2] < 15) ++black;
      if (std::abs(p[0] - 100) < 8 && std::abs(p[1] - 100) < 8 && std::abs(p[2] - 100) < 8) ++grey;
    }
  }
  EXPECT_GT(red, 0);
  EXPECT_GT(black, 0);
  EXPECT_GT(grey, 0);
  int r, g, b;
  plat::GetColor(r, g, b);
  // Each channel is at most 255, so a sum of 765 means white.
  EXPECT_EQ(r + g + b, 3 * 255);
  DrawShadowedText("", 10, 10, nullptr, 0, 1, 2, 3);
  plat::GetColor(r, g, b);
  EXPECT_EQ(r + g + b, 3 * 255);
}

TEST_F(ShadowedText, GivenFontStaysCurrent) {
  const std::string path = std::string(TestResourceDir()) + "gfx/fonts/comic.ttf";
  auto font = plat::LoadFont(path, 20, true);
  if (!font) GTEST_SKIP() << "no font at " << path;
  plat::SetFont(nullptr);
  DrawShadowedText(kText, 10, 10, font, 2, 255, 255, 255);
  EXPECT_EQ(plat::GetFont(), font);
}

}  // namespace
