// Real-window runs, started by tests/smoke/gfx_window.sh under Xvfb.
// Skipped unless FLORAVIA_SMOKE=1.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/gfx.h"
#include "platform/input.h"

namespace {

class SmokeWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* on = std::getenv("FLORAVIA_SMOKE");
    if (!on || std::string(on) != "1") GTEST_SKIP() << "set FLORAVIA_SMOKE=1 under an X server";
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) << SDL_GetError();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    const char* dir = std::getenv("FLORAVIA_BUILD_DIR");
    outDir_ = dir ? std::string(dir) + "/" : "./";
  }

  // The whole X screen as the user sees it, read back as a pixmap.
  plat::PixmapRef Screenshot(const std::string& name) {
    std::string path = outDir_ + name;
    std::string cmd = "import -window root '" + path + "'";
    if (std::system(cmd.c_str()) != 0) return nullptr;
    return plat::LoadPixmap(path);
  }

  std::string outDir_;
};

// A soft red disc: opaque in the middle, fading to clear at the rim.
plat::ImageRef SoftDisc(int size) {
  plat::Pixmap pm;
  pm.width = pm.height = size;
  pm.hasAlpha = true;
  pm.rgba.resize(static_cast<size_t>(size) * size * 4);
  float r = size / 2.0f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
      std::uint8_t* p = pm.At(x, y);
      p[0] = 230;
      p[1] = 40;
      p[2] = 60;
      p[3] = static_cast<std::uint8_t>(d >= 1 ? 0 : d < 0.5f ? 255 : 255 * (1 - d) * 2);
    }
  return plat::ImageFromPixmap(pm, plat::kFiltered);
}

void DrawScene(const plat::ImageRef& disc) {
  plat::SetClsColor(180, 200, 220);
  plat::Cls();
  plat::SetColor(40, 120, 40);
  plat::DrawRect(0, 500, 1024, 268);
  plat::SetColor(255, 255, 255);
  disc->MidHandle();
  plat::DrawImage(disc, 512, 300);
  plat::SetAlpha(0.5f);
  plat::DrawImage(disc, 612, 340);
  plat::SetAlpha(1);
  plat::DrawText("Floravia: a picture with alpha and a line of text", 300, 560);
  plat::SetColor(255, 255, 255);
}

TEST_F(SmokeWindow, AlphaPictureAndTextInAWindow) {
  plat::SetAppTitle("Floravia smoke");
  plat::DisplayHandle h = plat::OpenDisplay(1024, 768, 0, 60);
  ASSERT_NE(h, 0) << SDL_GetError();
  EXPECT_FALSE(plat::DisplayFullScreen());
  plat::ImageRef disc = SoftDisc(200);
  for (int frame = 0; frame < 5; ++frame) {
    DrawScene(disc);
    plat::Flip();
  }
  DrawScene(disc);
  plat::PixmapRef grab = plat::GrabPixmap(0, 0, 1024, 768);
  ASSERT_TRUE(grab);
  plat::Flip();
  plat::PixmapRef shot = Screenshot("smoke-gfx.png");
  if (!shot) {
    // Without imagemagick the frame read back stands in for the screenshot.
    ASSERT_TRUE(plat::SavePixmapPNG(*grab, outDir_ + "smoke-gfx.png", 5));
    shot = grab;
  }
  ASSERT_EQ(shot->width, 1024);
  ASSERT_EQ(shot->height, 768);
  // Centred window on a 1024x768 screen: screen pixels are surface pixels.
  auto near = [&](int x, int y, int r, int g, int b) {
    const std::uint8_t* p = shot->At(x, y);
    return std::abs(p[0] - r) <= 6 && std::abs(p[1] - g) <= 6 && std::abs(p[2] - b) <= 6;
  };
  EXPECT_TRUE(near(10, 10, 180, 200, 220));  // sky
  EXPECT_TRUE(near(512, 300, 230, 40, 60));  // disc centre, opaque
  EXPECT_TRUE(near(10, 700, 40, 120, 40));   // grass
  // The half-transparent disc blends with the sky.
  EXPECT_TRUE(near(612, 340, 205, 120, 140));
  // Some white text pixels on the grass.
  int ink = 0;
  for (int y = 560; y < 580; ++y)
    for (int x = 300; x < 700; ++x) ink += shot->At(x, y)[0] > 200;
  EXPECT_GT(ink, 100);
  plat::CloseDisplay(h);
}

TEST_F(SmokeWindow, FullScreenIsScaledWithBarsAndMouseMapsBack) {
  SDL_DisplayMode desk;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desk), 0);
  plat::DisplayHandle h = plat::OpenDisplay(1024, 768, 16, 60);
  ASSERT_NE(h, 0) << SDL_GetError();
  EXPECT_TRUE(plat::DisplayFullScreen());
  plat::ImageRef disc = SoftDisc(200);
  for (int frame = 0; frame < 5; ++frame) {
    DrawScene(disc);
    plat::Flip();
  }
  plat::PixmapRef shot = Screenshot("smoke-gfx-fullscreen.png");
  if (shot) {
    ASSERT_EQ(shot->width, desk.w);
    float s = std::min(desk.w / 1024.0f, desk.h / 768.0f);
    int barX = static_cast<int>((desk.w - 1024 * s) / 2),
        barY = static_cast<int>((desk.h - 768 * s) / 2);
    const std::uint8_t* centre =
        shot->At(barX + static_cast<int>(512 * s), barY + static_cast<int>(300 * s));
    EXPECT_NEAR(centre[0], 230, 8);
    EXPECT_NEAR(centre[1], 40, 8);
    // Letterbox bars are black.
    if (barY > 2) {
      EXPECT_LT(shot->At(desk.w / 2, barY / 2)[0], 10);
    }
    if (barX > 2) {
      EXPECT_LT(shot->At(barX / 2, desk.h / 2)[0], 10);
    }
  }
  // A pointer in the middle of the screen is in the middle of the surface.
  SDL_WarpMouseInWindow(SDL_GL_GetCurrentWindow(), desk.w / 2, desk.h / 2);
  for (int i = 0; i < 5; ++i) plat::Flip();
  EXPECT_NEAR(plat::MouseX(), 512, 2);
  EXPECT_NEAR(plat::MouseY(), 384, 2);
  plat::CloseDisplay(h);
}

}  // namespace
