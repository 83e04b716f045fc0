// Brushes, the palette and the layout manager.
#include "garden_fixture.h"

namespace gardentest {
namespace {

// A separate palette built here rather than the fixture's. The plant with no files reports its
// picture, shadow and mask. The path tile reports only its picture and mask. The bush loads from
// the files the fixture painted.
TEST_F(GardenTest, MissingBrushPicturesAreReportedAndTheBrushKept) {
  TPalette p;
  p.addBrush("gfx/brushes/nothing", 12, Plant, 7, 3);
  p.addBrush("gfx/brushes/nopath", 1500, Path, 1501, 4);
  p.addBrush("gfx/brushes/bush", 13, Plant, 7, 3);
  EXPECT_EQ(messages_, (std::vector<std::string>{
                           "Nie mozna zaladowac bitmapy dla gfx/brushes/nothing",
                           "Nie mozna zaladowac cienia dla gfx/brushes/nothing",
                           "Nie mozna zaladowac maski dla gfx/brushes/nothing",
                           "Nie mozna zaladowac bitmapy dla gfx/brushes/nopath",
                           "Nie mozna zaladowac maski dla gfx/brushes/nopath",
                       }));
  ASSERT_EQ(p.brushes.size(), 3u);
  const TBrush& plant = *p.brushes[0];
  EXPECT_EQ(plant.id, 12);
  EXPECT_EQ(plant.alternateId, 0);  // only path tiles keep these
  EXPECT_EQ(plant.rotateId, 0);
  const TBrush& tile = *p.brushes[1];
  EXPECT_EQ(tile.alternateId, 1501);
  EXPECT_EQ(tile.rotateId, 4);
  // Even with no file, the shadow is still an image object, with width 0.
  ASSERT_NE(tile.shadow, nullptr);
  EXPECT_EQ(tile.shadow->Width(), 0);
  const TBrush* good = p.brushes[2].get();
  EXPECT_TRUE(good->Usable());
  EXPECT_EQ(good->Width(), 101);
  // A path tile collides with its own picture.
  const TBrush* realTile = Brush(kTile1);
  EXPECT_EQ(realTile->mask, realTile->image);
}

// Each row holds the brush selected first, the id asked for and the brush expected afterwards. Id
// 0, a negative id or an unknown id all leave no brush selected.
TEST_F(GardenTest, SelectingBrushes) {
  struct Case {
    int before, id, after;  // 0: none
  } cases[] = {
      {0, kBush, kBush}, {kBush, 0, 0}, {kBush, -3, 0}, {kBush, 7777, 0}, {kFlower, kTile3, kTile3},
  };
  for (const Case& c : cases) {
    palette->selectBrush(c.before);
    palette->selectBrush(c.id);
    EXPECT_EQ(palette->current ? palette->current->id : 0, c.after) << c.id;
  }
  // The first of equal ids wins.
  palette->addBrush("gfx/brushes/flower", kBush, Flower, 0, 0);
  palette->selectBrush(kBush);
  EXPECT_EQ(palette->current->kind, Plant);
  // A ring pointing at an id nobody has ends with no brush.
  Brush(kTile3)->alternateId = 4242;
  palette->alternateBrush(Brush(kTile3));
  EXPECT_EQ(palette->current, nullptr);
  palette->selectBrush(kBush);
  palette->alternateBrush(Brush(kBush));  // no ring: nothing changes
  EXPECT_EQ(palette->current, Brush(kBush));
}

// Blink counts from the clock's start at 100000. It answers 0 at exactly 200 ms and 1 at 201 ms.
// Later, 150 + 51 = 201 ms after the last 1, it answers 1 again.
TEST_F(GardenTest, BlinkAnswersOnceMoreThan200MsPassed) {
  EXPECT_EQ(palette->blink(), 1);
  Advance(200);
  EXPECT_EQ(palette->blink(), 0);  // strict
  Advance(1);
  EXPECT_EQ(palette->blink(), 1);
  Advance(150);
  EXPECT_EQ(palette->blink(), 0);
  Advance(51);
  EXPECT_EQ(palette->blink(), 1);  // counts from the last 1, not the last call
}

// The machine's millisecond clock passes 2^31 after 24.8 days of uptime
// and wraps after 49.7: flowers still paint.
TEST_F(GardenTest, BlinkWorksWhereverTheClockStands) {
  // This value is past 2^31, so it would be negative if read as a signed number.
  now_ = 0x80000010u;
  EXPECT_EQ(palette->blink(), 1);
  now_ = 0xFFFFFF80u;
  EXPECT_EQ(palette->blink(), 1);
  // 0xFFFFFF80 + 0x100 wraps to 0x80, which is 256 ms later in unsigned arithmetic, so blink
  // answers 1.
  now_ += 0x100;  // across the wrap
  EXPECT_EQ(palette->blink(), 1);
  // 150 ms after that is under 200, so blink answers 0.
  now_ += 150;
  EXPECT_EQ(palette->blink(), 0);
}

TEST_F(GardenTest, LayoutsMatchTheirPathExactly) {
  bgManager->AddBackground("gfx/backgrounds/plac");  // no files: no message
  EXPECT_TRUE(messages_.empty());
  // The fixture already registered park, so this makes two layouts. Adding a layout loads no
  // picture.
  EXPECT_EQ(bgManager->count, 2);
  EXPECT_EQ(bgManager->image, nullptr);
  // Different case, a trailing slash, only the last part, and an empty path: none of these matches
  // a registered path exactly.
  for (const char* other : {"gfx/backgrounds/Park", "gfx/backgrounds/park/", "park", ""}) {
    bgManager->LoadBackground(other);
    EXPECT_EQ(bgManager->current->path, "gfx/backgrounds/plac") << other;
  }
  bgManager->grassIndex = 2;
  bgManager->LoadBackground("gfx/backgrounds/park");
  EXPECT_EQ(bgManager->current->path, "gfx/backgrounds/park");
  EXPECT_EQ(bgManager->grassIndex, 2);  // the callers set the variant
  ASSERT_NE(bgManager->image, nullptr);
  ASSERT_NE(bgManager->mask, nullptr);
  EXPECT_EQ(bgManager->current->grassPaths[1], "gfx/backgrounds/park/2.jpg");
  EXPECT_EQ(bgManager->current->maskPath, "gfx/backgrounds/park/mask.png");
}

// Each row gives the grass index asked for, the force flag, the expected return value, the grass
// index afterwards and the expected message, if any. Asking for the current index again returns 0
// unless forced. Indices outside 0 to 2 return 0, leave the index unchanged and report one
// message.
TEST_F(GardenTest, SettingTheGrass) {
  struct Case {
    int i, force, result, index;
    const char* message;
  } cases[] = {
      {2, 0, 1, 2, nullptr},
      {2, 0, 0, 2, nullptr},
      {2, 1, 1, 2, nullptr},
      {3, 0, 0, 2, "Trawsko musi miec numery od 0 do 2"},
      {-1, 1, 0, 2, "Trawsko musi miec numery od 0 do 2"},
      {0, 0, 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    messages_.clear();
    EXPECT_EQ(bgManager->SetGrass(c.i, c.force), c.result) << c.i << "," << c.force;
    EXPECT_EQ(bgManager->grassIndex, c.index);
    EXPECT_NE(bgManager->image, nullptr);
    EXPECT_EQ(messages_.size(), c.message ? 1u : 0u);
    if (c.message && !messages_.empty()) {
      EXPECT_EQ(messages_[0], c.message);
    }
  }
}

// SetGrass still returns 1 when the picture is missing. The failure shows up as a message, and the
// next draw throws ProgramExit with a second message.
TEST_F(GardenTest, AMissingScenePictureEndsTheGameAtTheNextDraw) {
  plat::DeleteFile(bundleDir + "gfx/backgrounds/park/2.jpg");
  EXPECT_EQ(bgManager->SetGrass(1, 0), 1);
  EXPECT_EQ(messages_,
            (std::vector<std::string>{"Cos sie wywala przy ladowaniu gfx/backgrounds/park/2.jpg"}));
  EXPECT_THROW(bgManager->DrawBackground(), plat::ProgramExit);
  EXPECT_EQ(messages_.back(), "Nie zaladowano zadnego tla");
}

}  // namespace
}  // namespace gardentest
