// The garden rules with the game's own brush pictures and a synthetic
// layout mask: whatever shapes the pictures have, the rules must hold.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "garden_fixture.h"
#include "support/paths.h"

namespace gardentest {
namespace {

// Real brush pictures, and a layout mask that is replaced in memory after the layout is
// registered.
class RealBrushesTest : public GardenGlobalsTest {
 protected:
  void SetUp() override {
    BeginGarden(50000, TestResourceDir());
    CreateGlobals();
    palette->addBrush("gfx/brushes/kamyki1", 1000, Path, 1001, 0);
    palette->addBrush("gfx/brushes/kamyki2", 1001, Path, 1000, 0);
    palette->addBrush("gfx/brushes/bukiet1", 21, Flower, 0, 0);
    palette->addBrush("gfx/brushes/krzew czerw1", 12, Plant, 0, 0);
    palette->addBrush("gfx/brushes/krasnal3", 1, Figure, 0, 0);
    palette->addBrush("gfx/brushes/fontanna3", 5, Fountain, 0, 0);
    palette->addBrush("gfx/brushes/fontanna1", 6, Fountain, 0, 0);
    bgManager->AddBackground("gfx/backgrounds/park");
    // Forbidden: only the square (0,0)-(99,99).
    plat::Pixmap mask;
    mask.width = plat::kScreenWidth;
    mask.height = plat::kScreenHeight;
    mask.hasAlpha = true;
    // Alpha 0 everywhere marks the whole screen as allowed; alpha 255 in the square below marks it
    // as forbidden.
    mask.rgba.assign(static_cast<size_t>(mask.width) * mask.height * 4, 0);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) mask.At(x, y)[3] = 255;
    bgManager->mask = plat::ImageFromPixmap(mask, plat::kNoImageFlags);
  }

  // A mouse position near (cx, cy) where brush b's mask touches the other
  // picture placed at (ox, oy), searched outwards from the centre.
  std::pair<int, int> Touching(const TBrush* b, const plat::ImageRef& other, int ox, int oy, int cx,
                               int cy) {
    // Searches square rings of growing radius r in steps of 2 and checks only each ring's border.
    // At r = 2, that is the eight points (±2,0), (0,±2) and (±2,±2). The brush is placed centred
    // on the mouse, at mx - Width()/2.
    for (int r = 0; r < 200; r += 2) {
      for (int dy = -r; dy <= r; dy += 2) {
        for (int dx = -r; dx <= r; dx += 2) {
          if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
          const int mx = cx + dx, my = cy + dy;
          if (plat::ImagesCollide(b->mask, static_cast<float>(mx - b->Width() / 2),
                                  static_cast<float>(my - b->Height() / 2), 0, other,
                                  static_cast<float>(ox), static_cast<float>(oy), 0)) {
            return {mx, my};
          }
        }
      }
    }
    // Reached only when no ring up to a radius of 198 gives a collision.
    ADD_FAILURE() << "no touching position for brush " << b->id;
    return {cx, cy};
  }
};

TEST_F(RealBrushesTest, EveryBrushLoadsWithoutAMessage) {
  EXPECT_TRUE(messages_.empty());
  for (const auto& b : palette->brushes) EXPECT_TRUE(b->Usable()) << b->id;
}

TEST_F(RealBrushesTest, WhatANewObjectMayOverlap) {
  struct Case {
    // Each row is the brush already placed, the brush tested next to it, and whether CanDraw
    // allows that. Every case starts from an empty garden. The same brush far away, at (900,650),
    // must always be allowed.
    int placed, brush, allowed;
  } cases[] = {
      {1000, 1001, 1}, {21, 1000, 1}, {5, 1000, 1}, {1000, 21, 0}, {21, 21, 0}, {1, 21, 0},
      {1000, 12, 0},   {12, 12, 0},   {5, 12, 0},   {1000, 1, 1},  {21, 1, 0},  {1, 1, 0},
      {5, 1, 0},       {1000, 5, 1},  {21, 5, 1},   {12, 5, 1},    {1, 5, 1},   {6, 5, 0},
  };
  for (const Case& c : cases) {
    garden->RemoveObjects(1);
    palette->selectBrush(c.placed);
    garden->AddObject(500, 400);
    ASSERT_EQ(garden->objects.size(), 1u);
    const TObject& o = garden->objects[0];
    const TBrush* b = Brush(c.brush);
    auto [mx, my] = Touching(b, o.brush->mask, o.x, o.y, 500, 400);
    testsupport::PushMouseMove(mx, my);
    EXPECT_EQ(garden->CanDraw(b), c.allowed) << c.brush << " over " << c.placed;
    testsupport::PushMouseMove(900, 650);
    EXPECT_EQ(garden->CanDraw(b), 1) << c.brush << " far from " << c.placed;
  }
}

// Each brush is placed touching the forbidden square near (100,100), and a full click there must
// add nothing.
TEST_F(RealBrushesTest, LayoutMaskBlocksEveryKindAndAClickPlacesNothing) {
  for (const auto& brush : palette->brushes) {
    const TBrush* b = brush.get();
    auto [mx, my] = Touching(b, bgManager->mask, 0, 0, 100, 100);
    palette->selectBrush(b->id);
    testsupport::PushMouseMove(mx, my);
    testsupport::PushMouseButton(plat::kMouseLeft, true);
    garden->StateCheck();
    testsupport::PushMouseButton(plat::kMouseLeft, false);
    garden->StateCheck();
    EXPECT_EQ(garden->CanDraw(b), 0) << b->id;
    EXPECT_TRUE(garden->objects.empty()) << b->id;
  }
}

TEST_F(RealBrushesTest, ShovelTakesOnlyWhatIsDrawnUnderTheMouse) {
  palette->selectBrush(1);  // a gnome: transparent around its outline
  garden->AddObject(500, 400);
  palette->selectBrush(0);
  const TObject o = garden->objects[0];
  const plat::ImageRef& pic = o.brush->image;
  int clearX = -1, clearY = -1, solidX = -1, solidY = -1;
  // Stops one pixel short of each edge, so the x-1 and x+1 lookups stay inside the picture. The
  // clear pixel must have clear neighbours on both sides, so that it lies away from the outline.
  for (int y = 1; y < pic->Height() - 1; ++y) {
    for (int x = 1; x < pic->Width() - 1; ++x) {
      if (pic->Solid(0, x, y)) {
        if (solidX < 0) solidX = x, solidY = y;
      } else if (clearX < 0 && !pic->Solid(0, x - 1, y) && !pic->Solid(0, x + 1, y)) {
        clearX = x, clearY = y;
      }
    }
  }
  ASSERT_GE(clearX, 0);
  ASSERT_GE(solidX, 0);
  now_ += 1000;
  testsupport::PushMouseMove(o.x + clearX, o.y + clearY);
  garden->RemoveObjects(0);
  EXPECT_EQ(garden->objects.size(), 1u);
  testsupport::PushMouseMove(o.x + solidX, o.y + solidY);
  garden->RemoveObjects(0);
  EXPECT_TRUE(garden->objects.empty());
  // The placement played one effect and the shovel played one more; the click on the clear pixel
  // played nothing.
  EXPECT_EQ(sound_->Names(), (std::vector<std::string>{"krasnal", "usowanie"}));
}

}  // namespace
}  // namespace gardentest
