// The kept garden picture against drawing the layout and every object anew:
// pixel for pixel, on a busy garden of the game's own brushes, after every
// kind of change the garden goes through.
#include <algorithm>
#include <functional>
#include <numeric>
#include <string>

#include "garden/garden_layer.h"
#include "garden_fixture.h"
#include "support/paths.h"

namespace gardentest {
namespace {

// Fills the garden from the game's resource folder with 400 objects, placed after the random
// generator is given a fixed seed, so each run starts from the same busy garden.
class GardenLayerTest : public GardenGlobalsTest {
 protected:
  void SetUp() override {
    BeginGarden(50000, TestResourceDir());
    CreateGlobals();
    // Dropped here and again in TearDown, so that no kept picture made in an earlier test is
    // reused by this one.
    DropGardenLayer();
    palette->addBrush("gfx/brushes/kamyki1", 1000, Path, 1001, 0);
    palette->addBrush("gfx/brushes/jasnaDroga1", 1100, Path, 1101, 0);
    palette->addBrush("gfx/brushes/bukiet1", 21, Flower, 0, 0);
    palette->addBrush("gfx/brushes/kwiat3", 26, Flower, 0, 0);
    palette->addBrush("gfx/brushes/drzewko6", 8, Plant, 0, 0);
    palette->addBrush("gfx/brushes/krzew czerw1", 12, Plant, 0, 0);
    palette->addBrush("gfx/brushes/krasnal3", 1, Figure, 0, 0);
    palette->addBrush("gfx/brushes/fontanna3", 5, Fountain, 0, 0);
    bgManager->AddBackground("gfx/backgrounds/park");
    // Every rule ignored, as a loaded garden file may be: objects overlap,
    // reach over the edges and stand on the mask.
    const int ids[] = {1000, 1100, 21, 26, 8, 12, 1, 5, 21, 26};
    plat::SeedRnd(11);
    // Cycles through the ten ids, so each entry is used 40 times and ids 21 and 26 come up 80
    // times each; positions reach about 40 pixels past the left and top edges and beyond the right
    // and bottom ones.
    for (int i = 0; i < 400; ++i) {
      palette->selectBrush(ids[i % 10]);
      garden->AddObject(plat::Rand(-40, 1060), plat::Rand(-40, 800));
    }
    // Id 0 selects no brush, as the selection test in garden_parts_test.cpp shows.
    palette->selectBrush(0);
    // Plain white and full alpha, so the first steps compare under neutral drawing state.
    plat::SetColor(255, 255, 255);
    plat::SetAlpha(1.0f);
  }

  void TearDown() override {
    DropGardenLayer();
    GardenGlobalsTest::TearDown();
  }

  // One frame together with the blending and alpha that drawing it left set.
  struct Shot {
    plat::PixmapRef pixels;
    plat::Blend blend;
    float alpha;
  };

  // With kept set, the frame comes from DrawGardenScene; otherwise the background and then every
  // object are drawn directly. Both start from a cleared screen.
  static Shot Draw(bool kept) {
    plat::Cls();
    if (kept) {
      DrawGardenScene();
    } else {
      bgManager->DrawBackground();
      garden->DrawObjects();
    }
    return {plat::GrabPixmap(0, 0, plat::kScreenWidth, plat::kScreenHeight), plat::GetBlend(),
            plat::GetAlpha()};
  }

  // The kept picture first, so that it is the one brought up to date.
  static ::testing::AssertionResult SameAsDrawnAnew(const std::string& step) {
    // The state is put back after the kept draw, so both draws begin from the same blend and
    // alpha. Without this, a change that the kept draw leaves behind would also change the fresh
    // draw and could hide itself.
    const plat::Blend blendBefore = plat::GetBlend();
    const float alphaBefore = plat::GetAlpha();
    const Shot kept = Draw(true);
    plat::SetBlend(blendBefore);
    plat::SetAlpha(alphaBefore);
    const Shot anew = Draw(false);
    if (!kept.pixels || !anew.pixels) return ::testing::AssertionFailure() << step << ": no frame";
    // Both draws must also leave the same blend and alpha behind, not only the same pixels.
    if (kept.blend != anew.blend || kept.alpha != anew.alpha) {
      return ::testing::AssertionFailure() << step << ": drawing state left differently";
    }
    const auto& a = kept.pixels->rgba;
    const auto& b = anew.pixels->rgba;
    const auto diff = std::mismatch(a.begin(), a.end(), b.begin());
    if (diff.first == a.end()) return ::testing::AssertionSuccess();
    // A byte offset divided by 4 gives the pixel index. With a width of w, byte 4*(2*w+5)+1 gives
    // pixel 2*w+5, which is reported as (5, 2).
    const long at = static_cast<long>(diff.first - a.begin()) / 4;
    // Counts every differing channel byte, not every differing pixel.
    const long count =
        std::inner_product(a.begin(), a.end(), b.begin(), 0L, std::plus<>(),
                           [](std::uint8_t x, std::uint8_t y) { return x != y ? 1L : 0L; });
    return ::testing::AssertionFailure()
           << step << ": " << count << " channel values differ, the first at ("
           << at % plat::kScreenWidth << ", " << at / plat::kScreenWidth << ")";
  }
};

// Polls the events without running the garden's input, so the new mouse position takes effect
// before the step calls RemoveCollides and AddObject directly.
void MoveMouse(int x, int y) {
  testsupport::PushMouseMove(x, y);
  plat::PollEvents();
}

TEST_F(GardenLayerTest, KeptPictureMatchesDrawingAnewAfterEveryChange) {
  struct Step {
    const char* name;
    std::function<void(GardenLayerTest&)> change;
  };
  // The steps build on one another in order: each one changes the garden that the steps before it
  // left. The kept picture is checked after every step.
  const Step steps[] = {
      {"first frame", [](GardenLayerTest&) {}},
      {"nothing changed", [](GardenLayerTest&) {}},
      {"a flower placed",
       [](GardenLayerTest&) {
         palette->selectBrush(21);
         garden->AddObject(500, 380);
       }},
      {"a path tile pushing plants and flowers aside",
       [](GardenLayerTest&) {
         palette->selectBrush(1100);
         MoveMouse(300, 300);
         garden->RemoveCollides(palette->current);
         garden->AddObject(300, 300);
       }},
      {"a fountain pushing figures aside",
       [](GardenLayerTest&) {
         palette->selectBrush(5);
         MoveMouse(700, 500);
         garden->RemoveCollides(palette->current);
         garden->AddObject(700, 500);
       }},
      {"an object taken away",
       [](GardenLayerTest&) { garden->objects.erase(garden->objects.begin() + 150); }},
      {"objects at both ends taken away",
       [](GardenLayerTest&) {
         garden->objects.erase(garden->objects.begin());
         garden->objects.pop_back();
       }},
      {"an object moved", [](GardenLayerTest&) { garden->objects[200].x += 3; }},
      {"two objects swapped",
       [](GardenLayerTest&) { std::swap(garden->objects[250], garden->objects[251]); }},
      {"the grass changed", [](GardenLayerTest&) { bgManager->SetGrass(1, 0); }},
      {"another layout",
       [](GardenLayerTest&) { bgManager->LoadBackground("gfx/backgrounds/park"); }},
      {"a tint", [](GardenLayerTest&) { plat::SetColor(255, 120, 120); }},
      {"the tint gone", [](GardenLayerTest&) { plat::SetColor(255, 255, 255); }},
      {"half alpha", [](GardenLayerTest&) { plat::SetAlpha(0.5f); }},
      {"full alpha, solid blending",
       [](GardenLayerTest&) {
         plat::SetAlpha(1.0f);
         plat::SetBlend(plat::Blend::Solid);
       }},
      {"the display opened anew",
       // Textures die with the old display; the next test's set-up closes this one.
       [](GardenLayerTest&) { plat::OpenDisplay(plat::kScreenWidth, plat::kScreenHeight, 0, 60); }},
      {"a window of another size: the screen drawn offscreen, then scaled",
       [](GardenLayerTest&) { plat::OpenDisplay(800, 600, 0, 60); }},
      {"a flower placed there",
       [](GardenLayerTest&) {
         palette->selectBrush(26);
         garden->AddObject(620, 240);
       }},
      {"the garden cleared", [](GardenLayerTest&) { garden->RemoveObjects(1); }},
      {"one object on the empty garden",
       [](GardenLayerTest&) {
         palette->selectBrush(8);
         garden->AddObject(512, 400);
       }},
  };
  for (const Step& step : steps) {
    step.change(*this);
    EXPECT_TRUE(SameAsDrawnAnew(step.name));
  }
}

}  // namespace
}  // namespace gardentest
