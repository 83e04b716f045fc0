#include <gtest/gtest.h>

#include "platform/gfx.h"
#include "widget_fixture.h"
#include "widgets/button.h"
#include "widgets/collide.h"
#include "widgets/main_menu.h"

namespace {

using testsupport::Rgba;
using widgettest::WidgetTest;

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kClear{0, 0, 0, 0};

class StripButtonTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // Two 20x20 cells: cell 0 opaque, cell 1 fully opaque too.
    Png("gfx/b.png", 40, 20, [](int x, int) { return x < 20 ? kRed : kGreen; });
  }
  // A visible button at (100, 100) from gfx/b.png.
  std::unique_ptr<TButton> Button(int id) {
    auto b = TButton::Create(100, 100, 20, 20, "gfx/b.png", id, 0);
    b->visible = 1;
    return b;
  }
};

TEST_F(StripButtonTest, HoverNeedsASolidPixelOfCellOneUnderTheTenPixelBox) {
  // Cell 0 opaque everywhere; cell 1 has one pixel at (10, 10) of the given
  // alpha, which lands on the screen at (110, 110).
  struct Case {
    int alpha, mx, my;
    bool over;
  };
  const Case cases[] = {
      {128, 110, 110, true},  {128, 115, 115, true},  {128, 106, 106, true},
      {128, 116, 110, false}, {128, 105, 110, false}, {128, 110, 116, false},
      {128, 101, 101, false},  // on cell 0's opaque pixels only
      {255, 115, 106, true},  {127, 110, 110, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alpha << " at " << c.mx << "," << c.my);
    Png("gfx/dot.png", 40, 20, [&](int x, int y) {
      if (x < 20) return kRed;
      return x == 30 && y == 10 ? Rgba{0, 255, 0, c.alpha} : kClear;
    });
    auto b = TButton::Create(100, 100, 20, 20, "gfx/dot.png", 4, 0);
    b->visible = 1;
    MoveTo(c.mx, c.my);
    EXPECT_EQ(b->Check(), 0);
    EXPECT_EQ(b->over, c.over ? 1 : 0);
  }
}

TEST_F(StripButtonTest, CursorBoxHitsImageOnlyCountsTheAskedCell) {
  Png("gfx/two.png", 40, 20, [](int x, int y) { return x >= 30 && y >= 10 ? kGreen : kClear; });
  const plat::ImageRef img = plat::LoadAnimImage(bundleDir + "gfx/two.png", 20, 20, 0, 2);
  ASSERT_NE(img, nullptr);
  EXPECT_TRUE(CursorBoxHitsImage(img, 1, 0, 0, 10, 10, 1, 1));
  EXPECT_FALSE(CursorBoxHitsImage(img, 0, 0, 0, 10, 10, 1, 1));
  EXPECT_FALSE(CursorBoxHitsImage(img, 1, 0, 0, 5, 5, 5, 5));  // ends at (9, 9)
  EXPECT_TRUE(CursorBoxHitsImage(img, 1, 0, 0, 5, 5, 6, 6));
  EXPECT_TRUE(CursorBoxHitsImage(img, 1, 100, 200, 119, 219, 40, 40));
  EXPECT_FALSE(CursorBoxHitsImage(img, 1, 100, 200, 120, 200, 40, 40));
  EXPECT_FALSE(CursorBoxHitsImage(nullptr, 0, 0, 0, 0, 0, 100, 100));
}

TEST_F(StripButtonTest, ClickSoundPlaysOncePerEntry) {
  auto b = Button(3);
  MoveTo(110, 110);
  b->Check();
  b->Check();
  b->Check();
  EXPECT_EQ(engine_.sfx, std::vector<std::string>{"przycisk"});
  MoveTo(300, 300);
  b->Check();
  EXPECT_EQ(b->over, 0);
  MoveTo(105, 105);
  b->Check();
  EXPECT_EQ(engine_.sfx, (std::vector<std::string>{"przycisk", "przycisk"}));
}

TEST_F(StripButtonTest, HeldPressReportsOnceThanksToTheFlush) {
  auto b = Button(7);
  auto zero = TButton::Create(200, 100, 20, 20, "gfx/b.png", 0, 0);
  zero->visible = 1;
  // A press begun elsewhere fires when the box reaches the button.
  MoveTo(10, 10);
  Press();
  MoveTo(110, 110);
  EXPECT_EQ(b->Check(), 7);
  EXPECT_FALSE(plat::MouseDown(plat::kMouseLeft));
  EXPECT_EQ(b->Check(), 0);  // still held, but flushed
  Release();
  Press();
  EXPECT_EQ(b->Check(), 7);
  // Id 0 answers -1.
  Release();
  MoveTo(210, 110);
  Press();
  EXPECT_EQ(zero->Check(), -1);
}

TEST_F(StripButtonTest, HiddenDisabledAndPictureless) {
  auto b = Button(3);
  MoveTo(110, 110);
  b->Check();
  ASSERT_EQ(b->over, 1);
  engine_.sfx.clear();
  MoveTo(300, 300);
  Press();
  b->enabled = 0;
  EXPECT_EQ(b->Check(), 0);
  EXPECT_EQ(b->over, 1);  // unchanged
  b->enabled = 1;
  b->visible = 0;
  MoveTo(110, 110);
  EXPECT_EQ(b->Check(), 0);
  EXPECT_EQ(b->over, 1);
  EXPECT_TRUE(engine_.sfx.empty());

  auto none = TButton::Create(100, 100, 20, 20, "gfx/none.png", 5, 0);
  // Fewer cells than asked fails the same way.
  auto few = TButton::Create(100, 100, 20, 20, "gfx/b.png", 5, 1);
  EXPECT_EQ(messages_, (std::vector<std::string>{"Nie mozna zaladowac gfx/none.png",
                                                 "Nie mozna zaladowac gfx/b.png"}));
  none->visible = 1;
  few->visible = 1;
  EXPECT_EQ(none->Check(), 0);
  EXPECT_EQ(few->Check(), 0);
  EXPECT_EQ(none->over, 0);
  EXPECT_EQ(none->visible, 1);
  EXPECT_TRUE(engine_.sfx.empty());
}

TEST_F(StripButtonTest, DrawShowsCellZeroOrOneOverTheUnderlay) {
  // Three cells: the top half of cells 0 and 1 is transparent, so the
  // underlay (cell 2) shows there.
  Png("gfx/three.png", 60, 20, [](int x, int y) {
    if (x >= 40) return kBlue;
    if (y < 10) return kClear;
    return x < 20 ? kRed : kGreen;
  });
  auto b = TButton::Create(300, 300, 20, 20, "gfx/three.png", 1, 1);
  auto two = Button(2);
  auto hidden = TButton::Create(500, 500, 20, 20, "gfx/b.png", 1, 0);
  plat::SetAlpha(0.2f);
  plat::Cls();
  b->visible = 1;
  b->Draw();
  EXPECT_EQ(plat::GetAlpha(), 1.0f);
  EXPECT_EQ(plat::GetBlend(), plat::Blend::Alpha);
  two->Draw();
  hidden->Draw();
  EXPECT_TRUE(testsupport::PixelNear(305, 302, kBlue));
  EXPECT_TRUE(testsupport::PixelNear(305, 315, kRed));
  EXPECT_TRUE(testsupport::PixelNear(105, 105, kRed));
  EXPECT_TRUE(testsupport::PixelNear(505, 505, {0, 0, 0}));
  // Hover is judged on cell 1 while cell 0 is drawn.
  MoveTo(305, 315);
  b->Check();
  MoveTo(105, 105);
  two->Check();
  b->Draw();
  two->Draw();
  EXPECT_TRUE(testsupport::PixelNear(305, 302, kBlue));
  EXPECT_TRUE(testsupport::PixelNear(305, 315, kGreen));
  EXPECT_TRUE(testsupport::PixelNear(105, 105, kGreen));
  // A disabled button is still drawn, with the over it had.
  two->enabled = 0;
  plat::Cls();
  two->Draw();
  EXPECT_TRUE(testsupport::PixelNear(105, 105, kGreen));
}

class IconMenuTest : public StripButtonTest {
 protected:
  // Each button 20x20 on its own spot: x = 100 + 40 * column, y = 100 + 40 * row.
  void Add(TMainMenu& m, bool head, int row, int col, int id) {
    if (head) {
      m.addSubMenu(100 + 40 * col, 100 + 40 * row, 20, 20, "gfx/b.png", id, 0);
    } else {
      m.addSubMenuItem(100 + 40 * col, 100 + 40 * row, 20, 20, "gfx/b.png", id, 0);
    }
  }
  // Press at the button's spot, then release (the press is flushed anyway).
  static int Click(TMainMenu& m, int row, int col) {
    MoveTo(110 + 40 * col, 110 + 40 * row);
    Press();
    const int r = m.Check();
    Release();
    return r;
  }
  static std::vector<int> Open(const TMainMenu& m) {
    std::vector<int> v;
    for (const auto& s : m.submenus) {
      int visible = 0;
      for (const auto& i : s->items) visible += i->visible;
      v.push_back(visible);
    }
    return v;
  }
};

TEST_F(IconMenuTest, ResultsOpenAndCloseSubmenusByTheirSign) {
  TMainMenu m;
  EXPECT_EQ(m.Check(), 0);
  Add(m, true, 0, 0, 0);  // submenu A: items 5, -100, 0
  Add(m, false, 0, 1, 5);
  Add(m, false, 0, 2, -100);
  Add(m, false, 0, 3, 0);
  Add(m, true, 1, 0, 0);  // submenu B: item 7 on the spot of A's item 5
  Add(m, false, 0, 1, 7);
  Add(m, true, 2, 0, 3);  // plain head
  ASSERT_EQ(m.submenus.size(), 3u);
  EXPECT_EQ(Open(m), (std::vector<int>{0, 0, 0}));

  struct Step {
    int row, col, result;
    std::vector<int> open;
  };
  const Step steps[] = {
      {0, 1, 0, {0, 0, 0}},                            // hidden item
      {0, 0, -1, {3, 0, 0}},                           // head with id 0 opens its items
      {0, 0, -1, {3, 0, 0}},                           // and again leaves them open
      {0, 1, 5, {3, 0, 0}},                            // positive item: no change
      {0, 2, -100, {3, 0, 0}},                         // negative item keeps its submenu open
      {1, 0, -1, {0, 1, 0}},                           // another head closes the first
      {0, 1, 7, {0, 1, 0}},                            // B's item answers on the shared spot
      {2, 0, 3, {0, 1, 0}},                            // plain head
      {0, 0, -1, {3, 0, 0}},   {0, 3, -1, {3, 0, 0}},  // item with id 0
      {5, 5, 0, {3, 0, 0}},                            // nothing
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "row " << s.row << " col " << s.col);
    EXPECT_EQ(Click(m, s.row, s.col), s.result);
    EXPECT_EQ(Open(m), s.open);
  }
  m.hideAllSubmenuButtons();
  EXPECT_EQ(Open(m), (std::vector<int>{0, 0, 0}));
}

TEST_F(IconMenuTest, FirstReportingButtonWinsAndLaterOnesAreNotPolled) {
  TMainMenu m;
  Add(m, true, 0, 0, 0);
  Add(m, false, 1, 0, 8);
  Add(m, false, 1, 0, 9);  // same spot as 8
  Add(m, true, 1, 0, 4);   // plain head on the same spot, in a later submenu
  Click(m, 0, 0);
  engine_.sfx.clear();
  EXPECT_EQ(Click(m, 1, 0), 8);
  EXPECT_EQ(m.submenus[0]->items[1]->over, 0);
  EXPECT_EQ(m.submenus[1]->head->over, 0);
  EXPECT_EQ(engine_.sfx, std::vector<std::string>{"przycisk"});
}

TEST_F(IconMenuTest, ItemsGoToTheLastSubmenuUnlessItsHeadHasAnId) {
  TMainMenu m;
  Add(m, false, 0, 0, 5);  // no submenu yet: nothing happens
  EXPECT_TRUE(m.submenus.empty());
  EXPECT_TRUE(messages_.empty());
  Add(m, true, 0, 0, 0);
  Add(m, true, 1, 0, 0);
  Add(m, false, 1, 1, 5);
  EXPECT_EQ(m.submenus[0]->items.size(), 0u);
  EXPECT_EQ(m.submenus[1]->items.size(), 1u);
  Add(m, true, 2, 0, 2);
  Add(m, false, 2, 1, 6);
  EXPECT_TRUE(m.submenus[2]->items.empty());
  EXPECT_EQ(messages_,
            std::vector<std::string>{"Nie mozna dodawac Buttonow do SubMenu ze zdefiniowanym ID"});
}

TEST_F(IconMenuTest, SubMenuActivitySwitchesTheFirstHeadWithTheId) {
  TMainMenu m;
  Add(m, true, 0, 0, 2);
  Add(m, true, 1, 0, 2);
  Add(m, true, 2, 0, 0);
  MoveTo(110, 110);
  m.Check();
  ASSERT_EQ(m.submenus[0]->head->over, 1);
  m.SubMenuActivity(2, 0);
  EXPECT_EQ(m.submenus[0]->head->enabled, 0);
  EXPECT_EQ(m.submenus[0]->head->over, 0);
  EXPECT_EQ(m.submenus[1]->head->enabled, 1);
  // A disabled head reports nothing and plays nothing.
  engine_.sfx.clear();
  EXPECT_EQ(Click(m, 0, 0), 0);
  EXPECT_TRUE(engine_.sfx.empty());
  EXPECT_TRUE(messages_.empty());
  m.SubMenuActivity(0, 0);
  m.SubMenuActivity(9, 0);
  EXPECT_EQ(messages_, (std::vector<std::string>{"Bad submenu ID", "Bad submenu ID"}));
  EXPECT_EQ(m.submenus[2]->head->enabled, 1);
  m.SubMenuActivity(2, 1);
  EXPECT_EQ(Click(m, 0, 0), 2);
}

TEST_F(IconMenuTest, DrawShowsItemsOnlyOfOpenGroupsWithIdZeroHeads) {
  TMainMenu m;
  Add(m, true, 0, 0, 0);
  Add(m, false, 0, 1, 5);
  Add(m, false, 0, 2, 6);
  plat::Cls();
  m.Draw();
  EXPECT_TRUE(testsupport::PixelNear(105, 105, kRed));
  EXPECT_TRUE(testsupport::PixelNear(145, 105, {0, 0, 0}));
  Click(m, 0, 0);
  MoveTo(500, 500);
  m.Check();
  plat::Cls();
  m.Draw();
  EXPECT_TRUE(testsupport::PixelNear(145, 105, kRed));
  EXPECT_TRUE(testsupport::PixelNear(185, 105, kRed));
}

}  // namespace
