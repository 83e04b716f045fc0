// Start-up registration of the game's content with the real resource folder.
#include "shell/catalogue.h"

#include <map>

#include "common/globals.h"
#include "garden/background.h"
#include "garden/palette.h"
#include "platform/system.h"
#include "shell/loader.h"
#include "sound/sound_engine.h"
#include "support/paths.h"
#include "support/screen.h"
#include "widgets/dialogs.h"
#include "widgets/kvl_button.h"
#include "widgets/main_menu.h"

namespace {

// Runs the real start-up registration once in SetUp, against the test resource folder, so each
// test only inspects the globals it filled.
class CatalogueTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    testsupport::ScreenTest::SetUp();
    plat::SetMessageHook([this](const std::string& m) { messages_.push_back(m); });
    // Resources come from the test resource folder; the old value comes back in TearDown.
    savedBundle_ = bundleDir;
    bundleDir = TestResourceDir();
    loader_ = std::make_unique<TLoader>();
    loader_->Update();  // display open
    // The globals that the registration functions fill must exist before those functions run.
    bgManager = new TBgManager();
    palette = new TPalette();
    paletteMenu = new TMainMenu();
    gardenMenu = new TMainMenu();
    reseter = new TAnimButton();
    dialogList = new TDialogsList();
    soundEngine = new TSoundEngine();
    loader_->Update();  // long-lived objects made

    // Each registration step advances the loader, and that is how the progress counts below are
    // reached.
    const LoadingStep step = [this] { loader_->Update(); };
    RegisterLayoutsDialogsMenus(step);
    // Progress between the two registration calls.
    progressAfterMenus_ = loader_->progress;
    RegisterBrushesAndSounds(step);
  }

  void TearDown() override {
    // Deleted in reverse order of creation, then nulled so no later test sees a freed object.
    delete soundEngine;
    delete dialogList;
    delete reseter;
    delete gardenMenu;
    delete paletteMenu;
    delete palette;
    delete bgManager;
    soundEngine = nullptr;
    dialogList = nullptr;
    reseter = nullptr;
    gardenMenu = paletteMenu = nullptr;
    palette = nullptr;
    bgManager = nullptr;
    bundleDir = savedBundle_;
    plat::SetMessageHook(nullptr);
    testsupport::ScreenTest::TearDown();
  }

  std::unique_ptr<TLoader> loader_;
  int progressAfterMenus_ = 0;
  std::vector<std::string> messages_;
  std::string savedBundle_;
};

TEST_F(CatalogueTest, RegistersEverythingWithoutAMessageAndFillsTheLoadingBar) {
  // The streamed front() is evaluated only when the check fails, that is, only when messages_ is
  // not empty.
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  // The bar stands at 12 after layouts, dialogs and menus and ends exactly at its total, 19.
  EXPECT_EQ(progressAfterMenus_, 12);
  EXPECT_EQ(loader_->progress, 19);
  EXPECT_EQ(loader_->total, 19);
}

TEST_F(CatalogueTest, BrushesInTableOrderWithTheirRings) {
  // Brush ids in palette order: 61 brushes, matching the 29 + 10 + 13 + 6 + 3 kinds below.
  const std::vector<int> ids = {5,    6,    7,    1,    2,    3,    4,    100,  101,  8,    9,
                                10,   11,   12,   13,   14,   15,   16,   1000, 1001, 1002, 1003,
                                1004, 1005, 1006, 1007, 1008, 1100, 1101, 1102, 1200, 1201, 1202,
                                1300, 1301, 1302, 1400, 1401, 1402, 1403, 1404, 1405, 1406, 1407,
                                1408, 1409, 1410, 21,   22,   23,   24,   25,   26,   27,   28,
                                29,   30,   31,   32,   33,   34};
  std::vector<int> got;
  std::map<int, int> kinds;
  for (const auto& b : palette->brushes) {
    got.push_back(b->id);
    ++kinds[b->kind];
    // No brush has a rotation, and only path brushes may have an alternate.
    EXPECT_TRUE(b->Usable()) << b->id;
    EXPECT_EQ(b->rotateId, 0);
    if (b->kind != Path) {
      EXPECT_EQ(b->alternateId, 0) << b->id;
    }
  }
  EXPECT_EQ(got, ids);
  EXPECT_EQ(kinds, (std::map<int, int>{
                       {Path, 29}, {Flower, 10}, {Plant, 13}, {Figure, 6}, {Fountain, 3}}));

  // Laying a ring's last tile brings back its first.
  const std::pair<int, int> steps[] = {{1000, 1001}, {1008, 1000}, {1102, 1100}, {1202, 1200},
                                       {1302, 1300}, {1409, 1410}, {1410, 1400}};
  // alternateBrush moves the selection one step round a ring: 1409 goes to 1410, and the last of
  // each ring, such as 1008 or 1410, goes back to its first.
  for (auto [from, to] : steps) {
    palette->selectBrush(from);
    ASSERT_NE(palette->current, nullptr) << from;
    palette->alternateBrush(palette->current);
    ASSERT_NE(palette->current, nullptr) << from;
    EXPECT_EQ(palette->current->id, to);
  }
  // Ids outside the table, including each one just past a ring's last, select no brush.
  for (int none : {0, -1, 17, 20, 35, 99, 102, 999, 1009, 1099, 1103, 1203, 1303, 1411}) {
    palette->selectBrush(none);
    EXPECT_EQ(palette->current, nullptr) << none;
  }
}

TEST_F(CatalogueTest, LayoutsDialogsAndMenus) {
  // Six layouts with wiocha first; market is current, and its picture and mask are loaded.
  ASSERT_EQ(bgManager->count, 6);
  EXPECT_EQ(bgManager->backgrounds[0]->path, "gfx/backgrounds/wiocha");
  EXPECT_EQ(bgManager->current->path, "gfx/backgrounds/market");
  EXPECT_EQ(bgManager->grassIndex, 0);
  EXPECT_NE(bgManager->image, nullptr);
  EXPECT_NE(bgManager->mask, nullptr);

  // Three dialogs in registration order, none shown yet.
  ASSERT_EQ(dialogList->dialogs.size(), 3u);
  EXPECT_EQ(dialogList->dialogs[0]->id, 2);
  EXPECT_EQ(dialogList->dialogs[1]->hasCancel, 1);
  EXPECT_EQ(dialogList->dialogs[2]->id, 3);
  EXPECT_EQ(dialogList->current, nullptr);

  ASSERT_NE(reseter, nullptr);
  EXPECT_EQ(reseter->id, 1);
  EXPECT_NE(reseter->image, nullptr);

  // The second garden submenu is a head with no items.
  ASSERT_EQ(gardenMenu->submenus.size(), 2u);
  EXPECT_EQ(gardenMenu->submenus[0]->head->id, 2);
  EXPECT_EQ(gardenMenu->submenus[1]->head->id, 1);
  EXPECT_TRUE(gardenMenu->submenus[1]->items.empty());

  // Seven palette submenus, each with a visible head of id 0 and hidden three-frame items; the
  // item counts of the submenus are listed below.
  ASSERT_EQ(paletteMenu->submenus.size(), 7u);
  std::vector<size_t> counts;
  for (const auto& sub : paletteMenu->submenus) {
    counts.push_back(sub->items.size());
    EXPECT_EQ(sub->head->id, 0);
    EXPECT_EQ(sub->head->visible, 1);
    for (const auto& item : sub->items) {
      EXPECT_EQ(item->visible, 0);
      EXPECT_EQ(item->threeFrames, 1);
    }
  }
  EXPECT_EQ(counts, (std::vector<size_t>{3, 6, 9, 5, 12, 4, 3}));
  EXPECT_EQ(paletteMenu->submenus[6]->items[2]->id, -102);
}

TEST_F(CatalogueTest, SoundsByName) {
  std::vector<std::string> effects, tracks, packs;
  // Every effect must have its sound loaded; tracks are checked as name=path pairs.
  for (const auto& s : soundEngine->sfxList) {
    effects.push_back(s->name);
    EXPECT_NE(s->sound, nullptr) << s->name;
  }
  for (const auto& m : soundEngine->musicList) tracks.push_back(m->name + "=" + m->path);
  for (const auto& p : soundEngine->packList) packs.push_back(p->name);
  EXPECT_EQ(effects, (std::vector<std::string>{"droga", "fontanna1", "fontanna2", "fontanna3",
                                               "krasnal", "krzaczek", "krzew", "kwiatek",
                                               "przycisk", "thumb", "trawa", "usowanie"}));
  EXPECT_EQ(tracks, (std::vector<std::string>{"muzyka1=sfx/music1.ogg", "muzyka2=sfx/music2.ogg",
                                              "muzyka3=sfx/music3.ogg"}));
  EXPECT_EQ(packs, (std::vector<std::string>{"parki", "market", "plaza", "wioska", "plac"}));
}

}  // namespace
