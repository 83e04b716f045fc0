// Placement, overlap, removal and drawing rules of the garden.
#include <climits>

#include "garden/garden_text.h"
#include "garden_fixture.h"

namespace gardentest {
namespace {

using testsupport::PushKey;
using testsupport::PushKeyTap;

TEST_F(GardenTest, ObjectsAreCentredOnTheMouseWithTruncatedHalves) {
  struct Case {
    int id, cx, cy, x, y;
  } cases[] = {
      {kBush, 200, 300, 150, 270},  // 101x61: halves 50 and 30
      {kSmallBush, 0, 0, -20, -20},
      {kFigure, -7, 1000, -22, 975},
      {kBush, INT_MIN, INT_MAX, INT_MIN, INT_MAX - 30},  // saturates, no overflow
  };
  for (const Case& c : cases) {
    const TObject o = TObject::Create(c.cx, c.cy, Brush(c.id));
    EXPECT_EQ(o.x, c.x) << c.id << " at " << c.cx;
    EXPECT_EQ(o.y, c.y) << c.id << " at " << c.cy;
    if (c.cx != INT_MIN) {
      EXPECT_EQ(o.CentreX(), c.cx);
      EXPECT_EQ(o.CentreY(), c.cy);
    }
  }
}

TEST_F(GardenTest, OnePlantPerPressAndEachPressPlacesAnother) {
  palette->selectBrush(kBush);
  Press(400, 400);
  for (int i = 0; i < 5; ++i) Frame(400 + i * 150, 400);  // held and dragged
  EXPECT_EQ(Ids(), (std::vector<int>{kBush}));
  Release();
  Frame(700, 400);
  Press(700, 400);
  Frame(700, 400);
  EXPECT_EQ(Ids(), (std::vector<int>{kBush, kBush}));
  EXPECT_EQ(sound_->Names(), (std::vector<std::string>{"krzaczek", "krzaczek"}));
}

TEST_F(GardenTest, FlowersArePaintedMoreThan200MsApartAndNeverOverObjects) {
  Place(kBush, 500, 300);  // spans x 450..550
  palette->selectBrush(kFlower);
  Press(200, 300);
  // 100 ms frames, moving 30 px each: a flower lands only when more than
  // 200 ms passed since the last one and nothing is under it.
  std::vector<int> placedAt;
  for (int i = 0; i < 16; ++i) {
    const int x = 200 + i * 30;
    if (Frame(x, 300)) placedAt.push_back(x);
    Advance(100);
  }
  // 200 (t0), 290 (t0+300), 380 (t0+600); 470..560 reach over the bush;
  // 590 at t0+1300, which a blink spent on a refused flower would have
  // blocked.
  EXPECT_EQ(placedAt, (std::vector<int>{200, 290, 380, 590}));
  for (const TObject& o : garden->objects) {
    if (o.brush->id == kFlower) {
      EXPECT_TRUE(o.x + 20 <= 450 || o.x >= 551) << o.x;
    }
  }
}

TEST_F(GardenTest, PathTilePushesAwayFlowersAndPlantsButKeepsFiguresAndFountains) {
  Place(kFlower, 300, 300);
  Place(kSmallBush, 330, 300);
  Place(kFigure, 270, 300);
  Place(kFountainA, 300, 340);
  palette->selectBrush(0);
  sound_->played.clear();

  palette->selectBrush(kTile1);
  Press(300, 300);
  EXPECT_EQ(Frame(300, 300), 1);
  EXPECT_EQ(Ids(), (std::vector<int>{kTile1, kFigure, kFountainA}));
  EXPECT_EQ(sound_->Names(), (std::vector<std::string>{"droga"}));
  // The ring steps on, and the held button lays no second tile.
  ASSERT_NE(palette->current, nullptr);
  EXPECT_EQ(palette->current->id, kTile2);
  Frame(600, 600);
  EXPECT_EQ(garden->objects.size(), 3u);
  Release();
  Frame(600, 600);
  Press(600, 600);
  Frame(600, 600);
  Release();
  Frame(600, 600);
  Press(700, 600);
  Frame(700, 600);
  EXPECT_EQ(palette->current->id, kTile1);  // 1002 leads back to 1000
  EXPECT_EQ(Ids(), (std::vector<int>{kTile1, kTile2, kTile3, kFigure, kFountainA}));
}

TEST_F(GardenTest, FountainPushesAwayFigureDropsTheBrushAndHeldButtonDoesNotDig) {
  Place(kFigure, 400, 400);
  Place(kTile1, 400, 400);
  palette->selectBrush(kFountainA);
  Press(400, 400);
  EXPECT_EQ(Frame(400, 400), 1);
  EXPECT_EQ(Ids(), (std::vector<int>{kTile1, kFountainA}));
  EXPECT_EQ(palette->current, nullptr);
  Advance(2000);  // the shovel would be ready
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Frame(400, 400), 0);
  }
  EXPECT_EQ(garden->objects.size(), 2u);
}

TEST_F(GardenTest, WhatANewObjectMayOverlap) {
  struct Case {
    int placed, brush, allowed;
  } cases[] = {
      {kTile1, kTile2, 1},         {kFlower, kTile1, 1},     {kFountainA, kTile1, 1},
      {kTile1, kFlower, 0},        {kFlower, kFlower, 0},    {kFigure, kFlower, 0},
      {kTile1, kBush, 0},          {kSmallBush, kBush, 0},   {kFountainA, kBush, 0},
      {kTile1, kFigure, 1},        {kFlower, kFigure, 0},    {kFigure, kFigure, 0},
      {kFountainA, kFigure, 0},    {kTile1, kFountainA, 1},  {kFlower, kFountainA, 1},
      {kSmallBush, kFountainA, 1}, {kFigure, kFountainA, 1}, {kFountainB, kFountainA, 0},
  };
  for (const Case& c : cases) {
    garden->RemoveObjects(1);
    Place(c.placed, 500, 400);
    testsupport::PushMouseMove(505, 405);
    EXPECT_EQ(garden->CanDraw(Brush(c.brush)), c.allowed) << c.brush << " over " << c.placed;
    // Far away everything may go.
    testsupport::PushMouseMove(800, 600);
    EXPECT_EQ(garden->CanDraw(Brush(c.brush)), 1) << c.brush;
  }
}

TEST_F(GardenTest, LayoutMaskBlocksEveryKind) {
  for (int id : {kTile1, kFlower, kBush, kFigure, kFountainA}) {
    garden->RemoveObjects(1);
    garden->leftLatch = 0;
    palette->selectBrush(id);
    Press(100, 100);  // the brush reaches into the forbidden square
    Frame(100, 100);
    EXPECT_EQ(garden->CanDraw(Brush(id)), 0) << id;
    EXPECT_TRUE(garden->objects.empty()) << id;
    Release();
    Frame(100, 100);
  }
  // Without a loaded mask nothing is forbidden.
  bgManager->mask.reset();
  testsupport::PushMouseMove(100, 100);
  EXPECT_EQ(garden->CanDraw(Brush(kBush)), 1);
}

// A garden file opens with no more objects than this, so the editor places
// none past them, as where there is no room.
TEST_F(GardenTest, AFullGardenTakesNoMoreObjects) {
  // Path tiles stack, one a click: the way a garden outgrows any room.
  garden->objects.assign(kGardenFileMaxObjects - 1, TObject::Create(300, 300, Brush(kTile1)));
  palette->selectBrush(kTile1);
  Click(300, 300);
  ASSERT_EQ(garden->objects.size(), kGardenFileMaxObjects);
  sound_->played.clear();

  struct Case {
    int id, x, y;
  } cases[] = {
      {kTile1, 300, 300},  // on the stack
      {kTile1, 800, 600},  // and far from everything, every kind
      {kFlower, 800, 600}, {kBush, 800, 600}, {kFigure, 800, 600}, {kFountainA, 800, 600},
  };
  for (const Case& c : cases) {
    palette->selectBrush(c.id);
    Press(c.x, c.y);
    EXPECT_EQ(Frame(c.x, c.y), 0) << c.id;
    EXPECT_EQ(garden->CanDraw(Brush(c.id)), 0) << c.id;  // the preview is red
    Release();
    Frame(c.x, c.y);
  }
  EXPECT_EQ(garden->objects.size(), kGardenFileMaxObjects);
  EXPECT_TRUE(sound_->played.empty());
}

TEST_F(GardenTest, RightClickOrModifiedLeftClickDropsTheBrush) {
  struct Case {
    int button, modifier;
  } cases[] = {
      {plat::kMouseRight, 0},
      {plat::kMouseLeft, plat::kKeyLControl},
      {plat::kMouseLeft, plat::kKeyLShift},
      {plat::kMouseLeft, plat::kKeyLAlt},
  };
  for (const Case& c : cases) {
    Place(kBush, 500, 400);
    palette->selectBrush(kFlower);
    if (c.modifier) PushKey(c.modifier, true);
    Press(500, 400, c.button);  // over the bush: the flower can't go there
    EXPECT_EQ(Frame(500, 400), 1);
    EXPECT_EQ(palette->current, nullptr) << c.button << "/" << c.modifier;
    // Held on, it does not turn into the shovel.
    Advance(1000);
    Frame(500, 400);
    EXPECT_EQ(Ids(), (std::vector<int>{kBush})) << c.modifier;
    Release(c.button);
    if (c.modifier) PushKey(c.modifier, false);
    Frame(500, 400);
    garden->RemoveObjects(1);
  }
}

TEST_F(GardenTest, SpaceDigsOnlyWithoutABrush) {
  Place(kBush, 500, 400);
  palette->selectBrush(kFlower);
  testsupport::PushMouseMove(500, 400);
  PushKeyTap(plat::kKeySpace);
  Advance(1000);
  EXPECT_EQ(garden->StateCheck(), 0);
  EXPECT_EQ(palette->current->id, kFlower);
  EXPECT_EQ(garden->objects.size(), 1u);

  palette->selectBrush(0);
  PushKeyTap(plat::kKeySpace);
  EXPECT_EQ(garden->StateCheck(), 1);
  EXPECT_TRUE(garden->objects.empty());
  EXPECT_EQ(sound_->Names().back(), "usowanie");
}

TEST_F(GardenTest, ShovelRemovesAtMostOneObjectPerFourTicks) {
  for (int i = 0; i < 3; ++i) Place(kFigure, 500, 400 + i);  // a pile
  palette->selectBrush(0);
  testsupport::PushMouseMove(500, 400);
  Advance(400);  // the timer has run since start-up
  std::vector<size_t> left;
  for (int tick = 0; tick < 10; ++tick) {
    garden->RemoveObjects(0);
    left.push_back(garden->objects.size());
    Advance(100);
  }
  EXPECT_EQ(left, (std::vector<size_t>{2, 2, 2, 2, 1, 1, 1, 1, 0, 0}));
}

TEST_F(GardenTest, ShovelTakesTheObjectOverPathsFirstThenEveryTileUnderTheMouseAtOnce) {
  Place(kTile1, 500, 400);
  Place(kTile2, 510, 400);
  Place(kTile3, 800, 400);  // not under the mouse
  Place(kBush, 500, 400);
  palette->selectBrush(0);
  sound_->played.clear();
  testsupport::PushMouseMove(505, 405);
  Advance(1000);
  garden->RemoveObjects(0);
  EXPECT_EQ(Ids(), (std::vector<int>{kTile1, kTile2, kTile3}));
  Advance(300);
  garden->RemoveObjects(0);  // three ticks: too early
  EXPECT_EQ(garden->objects.size(), 3u);
  Advance(100);
  garden->RemoveObjects(0);
  EXPECT_EQ(Ids(), (std::vector<int>{kTile3}));
  EXPECT_EQ(sound_->Names(), (std::vector<std::string>{"usowanie", "usowanie"}));
}

TEST_F(GardenTest, ShovelFollowsThePictureNotItsRectangle) {
  Place(kCornered, 500, 400);  // picture 480..519, transparent 480..499 x 380..399
  palette->selectBrush(0);
  Advance(1000);
  testsupport::PushMouseMove(485, 385);
  garden->RemoveObjects(0);
  EXPECT_EQ(garden->objects.size(), 1u);
  testsupport::PushMouseMove(480, 410);  // on the left edge: not strictly inside
  garden->RemoveObjects(0);
  EXPECT_EQ(garden->objects.size(), 1u);
  testsupport::PushMouseMove(510, 410);
  garden->RemoveObjects(0);
  EXPECT_TRUE(garden->objects.empty());
}

TEST_F(GardenTest, DepthOrderPutsPathsFirstThenBottomEdgesStably) {
  struct Case {
    std::vector<std::pair<int, int>> placed;  // id, centre y
    std::vector<int> order;
  } cases[] = {
      {{{kBush, 300}, {kTile1, 600}}, {kTile1, kBush}},
      {{{kTile1, 100}, {kTile2, 50}, {kTile3, 700}}, {kTile1, kTile2, kTile3}},
      // bottoms: bush 300+31=331, small bush 311+20=331: equal, later goes after
      {{{kBush, 300}, {kSmallBush, 311}, {kFigure, 200}}, {kFigure, kBush, kSmallBush}},
      {{{kSmallBush, 311}, {kBush, 300}}, {kSmallBush, kBush}},
      {{{kFlower, 500}, {kTile2, 10}, {kFigure, 100}, {kTile1, 20}},
       {kTile2, kTile1, kFigure, kFlower}},
  };
  for (const Case& c : cases) {
    garden->RemoveObjects(1);
    int x = 100;
    for (auto [id, y] : c.placed) Place(id, x += 150, y);
    EXPECT_EQ(Ids(), c.order);
  }
}

TEST_F(GardenTest, PathsUnderShadowsUnderPictures) {
  // smallBush casts an 80 px wide shadow to the right of its 40 px picture.
  Place(kSmallBush, 300, 300);  // picture 280..319, shadow 280..359, y 280..319
  Place(kBush, 360, 280);       // earlier in the list: bottom 310 < 320; x 310..410
  Place(kTile1, 340, 300);      // added last, still first: x 310..369, y 285..314
  plat::Cls();
  garden->DrawObjects();
  // The bush's picture lies over the small bush's shadow.
  EXPECT_TRUE(testsupport::PixelNear(330, 300, {kBushColour.r, kBushColour.g, kBushColour.b}));
  // The tile lies under the shadow where no picture covers it... none here;
  // move the bush away and look again.
  garden->RemoveObjects(1);
  Place(kSmallBush, 300, 300);
  Place(kTile1, 340, 300);
  plat::Cls();
  garden->DrawObjects();
  EXPECT_TRUE(testsupport::PixelNear(340, 300, {100, 100, 0}, 8));  // tile darkened
  EXPECT_TRUE(testsupport::PixelNear(365, 300, {200, 200, 0}, 3));  // tile alone
}

TEST_F(GardenTest, PreviewIsTintedRedWhereTheBrushMayNotGo) {
  palette->selectBrush(kFlower);  // (250, 100, 200) at alpha 0.6 over black
  struct Case {
    int x, y;
    testsupport::Rgba colour;
  } cases[] = {{400, 400, {150, 60, 120}}, {100, 100, {150, 0, 0}}};
  for (const Case& c : cases) {
    testsupport::PushMouseMove(c.x, c.y);
    plat::SetClsColor(0, 0, 0);
    plat::Cls();
    garden->DrawCoursor();
    EXPECT_TRUE(testsupport::PixelNear(c.x + 5, c.y + 5, c.colour, 6)) << c.x;
    int r, g, b;
    plat::GetColor(r, g, b);
    EXPECT_EQ(r + g + b, 3 * 255);
    EXPECT_FLOAT_EQ(plat::GetAlpha(), 1.0f);
  }
}

TEST_F(GardenTest, ABrushMissingItsPicturesIsNeverPlaced) {
  TBrush* broken = Brush(kBroken);
  ASSERT_NE(broken, nullptr);
  EXPECT_FALSE(broken->Usable());
  palette->selectBrush(kBroken);
  testsupport::PushMouseMove(500, 400);
  EXPECT_EQ(garden->CanDraw(broken), 0);
  Press(500, 400);
  Frame(500, 400);
  garden->AddObject(500, 400);
  EXPECT_TRUE(garden->objects.empty());
  EXPECT_TRUE(sound_->played.empty());
  garden->DrawCoursor();  // draws nothing, fails nothing
}

TEST_F(GardenTest, PlacementEffectsByIdRange) {
  struct Case {
    int id;
    const char* effect;
  } cases[] = {{1, "krasnal"},   {4, "krasnal"},   {100, "krasnal"}, {101, "krasnal"},
               {5, "fontanna1"}, {6, "fontanna2"}, {7, "fontanna3"}, {8, "krzaczek"},
               {16, "krzaczek"}, {21, "kwiatek"},  {30, "kwiatek"},  {31, "krzew"},
               {34, "krzew"},    {1000, "droga"},  {1999, "droga"},  {0, ""},
               {17, ""},         {20, ""},         {35, ""},         {99, ""},
               {102, ""},        {999, ""},        {2000, ""},       {-5, ""}};
  for (const Case& c : cases) {
    sound_->played.clear();
    PlayGardenSound(c.id);
    if (*c.effect) {
      EXPECT_EQ(sound_->Names(), (std::vector<std::string>{c.effect})) << c.id;
    } else {
      EXPECT_TRUE(sound_->played.empty()) << c.id;
    }
  }
}

}  // namespace
}  // namespace gardentest
