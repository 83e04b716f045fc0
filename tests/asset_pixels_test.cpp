// The built pictures as the game draws them: pieces that are laid over each
// other must not show where they overlap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/globals.h"
#include "platform/gfx.h"
#include "support/paths.h"
#include "support/screen.h"
#include "widgets/dialogs.h"

namespace {

using testsupport::ReadPixel;
using testsupport::Rgba;

class AssetPixels : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    oldBundle_ = bundleDir;
    bundleDir = TestResourceDir();
  }
  void TearDown() override {
    bundleDir = oldBundle_;
    ScreenTest::TearDown();
  }
  // Black and white squares, so any see-through part of a picture shows.
  static void DrawChequers() {
    plat::SetBlend(plat::Blend::Solid);
    for (int y = 0; y < plat::GraphicsHeight(); y += 8) {
      for (int x = 0; x < plat::GraphicsWidth(); x += 8) {
        const int v = ((x + y) / 8) % 2 == 0 ? 255 : 0;
        plat::SetColor(v, v, v);
        plat::DrawRect(x, y, 8, 8);
      }
    }
    plat::SetColor(255, 255, 255);
    plat::SetBlend(plat::Blend::Alpha);
  }

 private:
  std::string oldBundle_;
};

// The top edge tiles reach 32 pixels into the stretched centre; the inside
// must still be one even colour over any background.
TEST_F(AssetPixels, QuestionPanelInsideIsOneEvenColour) {
  TDialogsList list;
  DrawChequers();
  DrawDialogFrame(list.frames, 200, 200, 28, 2);
  // Inside the frame's border and clear of the corner leaves.
  const Rgba first = ReadPixel(230, 246);
  int uneven = 0;
  for (int y = 246; y <= 385; y += 3) {
    for (int x = 230; x <= 748; x += 5) {
      const Rgba p = ReadPixel(x, y);
      const bool same = std::abs(p.r - first.r) <= 2 && std::abs(p.g - first.g) <= 2 &&
                        std::abs(p.b - first.b) <= 2;
      if (!same && ++uneven <= 5) ADD_FAILURE() << "panel differs at " << x << "," << y;
    }
  }
  EXPECT_EQ(uneven, 0);
}

}  // namespace
