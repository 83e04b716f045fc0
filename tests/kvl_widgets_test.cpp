/*
 * Tests the button widgets and the menu that holds them. It covers how the factories size and
 * place buttons from two-frame strips, how they handle load failures, the strict hit rectangle,
 * and the order of the OnOver, OnOut and OnClick hooks and sounds as State is polled. It also
 * checks what each Draw puts on screen and which drawing state it restores, and how TKVLMenu
 * polls, finds, selects and draws its items. The fixture creates the test pictures with Png and
 * SolidPng. MoveTo and Press set the mouse that each State call reads, while messages_ and
 * engine_.sfx collect reported errors and played sounds.
 */
#include <gtest/gtest.h>

#include "common/shadowed_text.h"
#include "platform/gfx.h"
#include "widget_fixture.h"
#include "widgets/kvl_button.h"
#include "widgets/kvl_menu.h"

namespace {

using testsupport::PixelNear;
using testsupport::Rgba;

// In a two-frame strip, kOut marks the out frame and kOver marks the over frame.
const Rgba kOut{200, 0, 0}, kOver{0, 200, 0}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// Records the hooks and the alpha it was drawn with.
class Probe : public TAnimButton {
 public:
  // Sets position, size and id directly, with no image. Draw only records the current alpha, so
  // drawnAlpha staying at -1 means the button was never drawn.
  Probe(float px, float py, float w, float h, int pid) {
    x = px;
    y = py;
    width = w;
    height = h;
    id = pid;
  }
  // Only OnOver calls the base. The two "przycisk" sounds expected in HooksFollowTheHoverStates
  // line up with the two OnOver calls, since OnOut and OnClick here only log.
  void OnOver() override {
    log += "over ";
    TAnimButton::OnOver();
  }
  void OnOut() override { log += "out "; }
  void OnClick() override { log += "click "; }
  void Draw() override { drawnAlpha = plat::GetAlpha(); }
  std::string log;
  float drawnAlpha = -1;
};

class KvlTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // 91x40 frames: out on the left, over on the right.
    Png("gfx/buttons/wide.png", 182, 40, [](int x, int) { return x < 91 ? kOut : kOver; });
    SolidPng("gfx/white.png", 20, 20, kWhite);
  }
};

TEST_F(KvlTest, FactoriesSizeAndPlaceTheButtons) {
  // The last argument 1 centres the button: 700 - 91/2 = 654.5 and 735 - 40/2 = 715.
  auto a = CreateAnimButton("gfx/buttons/wide.png", 700, 735, 1, 1);
  EXPECT_EQ(a->width, 91);
  EXPECT_EQ(a->height, 40);
  EXPECT_FLOAT_EQ(a->x, 654.5f);
  EXPECT_FLOAT_EQ(a->y, 715);
  EXPECT_EQ(a->id, 1);
  EXPECT_EQ(std::make_tuple(a->overFrame, a->outFrame, a->frameCount), std::make_tuple(1, 0, 2));
  ASSERT_NE(a->image, nullptr);
  EXPECT_EQ(a->image->Frames(), 2);

  // From a picture: that very picture, at its own frame size.
  auto shared = CreateTextAnimButton(a->image, 10, 20, 4, "1", nullptr, 0, -20, 0);
  EXPECT_EQ(shared->image, a->image);
  EXPECT_EQ(std::make_tuple(shared->x, shared->y, shared->width),
            std::make_tuple(10.f, 20.f, 91.f));
  // With 2 as the last argument, the test expects the position (0, 0).
  auto elsewhere = CreateAnimButton(a->image, 300, 300, 2, 2);
  EXPECT_EQ(std::make_pair(elsewhere->x, elsewhere->y), std::make_pair(0.f, 0.f));

  // The 20x20 picture centred on (50, 60) starts at (40, 50). The 1 before the last argument is
  // hoverEffect, and 9 is the id.
  auto img = CreateImageButton("gfx/white.png", 50, 60, 9, 1, 1);
  EXPECT_EQ(std::make_tuple(img->x, img->y, img->width, img->height, img->hoverEffect, img->id),
            std::make_tuple(40.f, 50.f, 20.f, 20.f, 1, 9));
  auto img2 = CreateImageButton(img->image, 5, 6, 3, 2, 0);
  EXPECT_EQ(img2->image, img->image);
  EXPECT_EQ(std::make_pair(img2->x, img2->y), std::make_pair(5.f, 6.f));
  // None of the factory calls above reported an error.
  EXPECT_TRUE(messages_.empty());
}

TEST_F(KvlTest, OddStripLeavesItsLastColumnOut) {
  // 101 px split into two frames gives 50 px each, because 101/2 truncates. The white column 100
  // is dropped, and checking x 0 and 49 of each frame shows that frame 1 starts at column 50.
  Png("gfx/odd.png", 101, 10, [](int x, int) { return x == 100 ? kWhite : x < 50 ? kOut : kOver; });
  auto b = CreateAnimButton("gfx/odd.png", 0, 0, 1, 0);
  EXPECT_EQ(b->width, 50);
  ASSERT_NE(b->image, nullptr);
  for (int f = 0; f < 2; ++f) {
    const plat::Pixmap& pm = b->image->FramePixels(f);
    ASSERT_EQ(pm.width, 50);
    const Rgba want = f == 0 ? kOut : kOver;
    for (int x : {0, 49}) {
      const std::uint8_t* p = pm.At(x, 5);
      EXPECT_EQ(std::make_tuple(int{p[0]}, int{p[1]}, int{p[2]}),
                std::make_tuple(want.r, want.g, want.b))
          << "frame " << f << " x " << x;
    }
  }
}

TEST_F(KvlTest, LoadFailuresKeepAnEmptyButton) {
  // A missing file reports "Can't load image" with its path. An empty path or a null image reports
  // "Invalid object type". All seven calls still return a button.
  auto a = CreateAnimButton("gfx/missing.png", 700, 735, 1, 1);
  auto t = CreateTextAnimButton("gfx/missing2.png", 0, 0, 1, "x", nullptr, 0, 0, 0);
  auto i = CreateImageButton("gfx/missing3.png", 0, 0, 1, 0, 0);
  auto e1 = CreateAnimButton(std::string(), 0, 0, 1, 0);
  auto e2 = CreateImageButton(plat::ImageRef(), 0, 0, 1, 0, 0);
  auto e3 = CreateTextAnimButton(plat::ImageRef(), 0, 0, 1, "x", nullptr, 0, 0, 0);
  auto e4 = CreateImageButton(std::string(), 0, 0, 1, 0, 0);
  EXPECT_EQ(messages_,
            (std::vector<std::string>{
                "Can't load image: gfx/missing.png", "Can't load image: gfx/missing2.png",
                "Can't load image: gfx/missing3.png", "Invalid object type", "Invalid object type",
                "Invalid object type", "Invalid object type"}));
  EXPECT_EQ(a->image, nullptr);
  // Without a picture nothing is centred and the size stays 0, so the rectangle is empty and a
  // press at (700, 735) does nothing.
  EXPECT_EQ(std::make_tuple(a->x, a->y, a->width, a->height),
            std::make_tuple(700.f, 735.f, 0.f, 0.f));
  MoveTo(700, 735);
  Press();
  EXPECT_EQ(a->State(), 0);
  EXPECT_EQ(a->isOver, 0);
  a->Draw();
}

TEST_F(KvlTest, MouseMustBeStrictlyInsideTheRectangle) {
  // Both edges are strict: 654 < 654.5 is outside while 655 is inside, and 715 equals the top, so
  // it is outside.
  auto b = CreateAnimButton("gfx/buttons/wide.png", 700, 735, 1, 1);  // 654.5..745.5 x 715..755
  struct Case {
    int mx, my;
    bool inside;
  };
  const Case cases[] = {{654, 735, false}, {655, 735, true}, {745, 735, true}, {746, 735, false},
                        {700, 715, false}, {700, 716, true}, {700, 754, true}, {700, 755, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mx << "," << c.my);
    MoveTo(c.mx, c.my);
    b->State();
    EXPECT_EQ(b->isOver, c.inside ? 1 : 0);
  }
  // Integer edges are excluded, so x 100 and 191 and y 100 and 140 all lie outside.
  auto corner = CreateAnimButton("gfx/buttons/wide.png", 100, 100, 1, 0);  // 100..191 x 100..140
  for (auto [mx, my, inside] : {std::tuple{100, 120, false},
                                {101, 120, true},
                                {191, 120, false},
                                {190, 139, true},
                                {150, 100, false},
                                {150, 140, false}}) {
    MoveTo(mx, my);
    corner->State();
    EXPECT_EQ(corner->isOver, inside ? 1 : 0) << mx << "," << my;
  }
}

TEST_F(KvlTest, HooksFollowTheHoverStates) {
  Probe p(100, 100, 50, 50, 3);
  MoveTo(120, 120);
  // The first poll over the button without a press logs "over" and reports 0. Moving away and
  // pressing then logs "out".
  EXPECT_EQ(p.State(), 0);
  EXPECT_EQ(p.State(), 0);
  MoveTo(10, 10);
  Press();
  EXPECT_EQ(p.State(), 0);
  EXPECT_EQ(p.State(), 0);
  // Entering with the button held: over, then click, in one poll.
  MoveTo(120, 120);
  // Entering with the button held fires over and then click in the same poll and returns id 3.
  // Each further poll while held clicks again.
  EXPECT_EQ(p.State(), 3);
  EXPECT_EQ(p.State(), 3);  // every poll while held
  EXPECT_EQ(p.log, "over out over click click ");
  EXPECT_EQ(engine_.sfx, (std::vector<std::string>{"przycisk", "przycisk"}));
  Release();

  // Disabled or hidden while over: nothing changes until polled enabled again.
  p.log.clear();
  // While disabled or hidden, State returns 0 without touching isOver or the hooks. The button
  // still counts as over, so "out" fires only on the next poll that is both enabled and visible.
  p.enabled = 0;
  MoveTo(10, 10);
  EXPECT_EQ(p.State(), 0);
  p.enabled = 1;
  p.visible = 0;
  EXPECT_EQ(p.State(), 0);
  EXPECT_EQ(p.isOver, 1);
  EXPECT_EQ(p.log, "");
  p.visible = 1;
  p.State();
  EXPECT_EQ(p.log, "out ");

  // Id 0 runs the hooks but reports nothing.
  Probe zero(100, 100, 50, 50, 0);
  MoveTo(120, 120);
  Press();
  EXPECT_EQ(zero.State(), 0);
  EXPECT_EQ(zero.log, "over click ");
}

TEST_F(KvlTest, TextButtonReportsEveryHeldFrameWithItsSound) {
  auto t = CreateTextAnimButton("gfx/buttons/wide.png", 100, 100, 6, "Top", nullptr, 0, 0, 0);
  MoveTo(120, 120);
  Press();
  // The first held poll plays "przycisk" on entering plus "thumb". Every later held poll plays
  // "thumb" again and returns 6.
  for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(t->State(), 6) << frame;
  EXPECT_EQ(engine_.sfx,
            (std::vector<std::string>{"przycisk", "thumb", "thumb", "thumb", "thumb", "thumb"}));
}

TEST_F(KvlTest, ImageButtonHoverLooks) {
  struct Case {
    int effect;
    int px, py;
    Rgba colour;
  };
  // Effect 0 tints the white picture to (100, 255, 200), effect 2 gives grey 200, and effect 3
  // draws nothing. Effect 1 scales the 20 px picture to about 23 px from (98, 98), so 99 and 119
  // are covered while 97 and 122 are not.
  const Case cases[] = {
      {0, 105, 105, {100, 255, 200}},
      {2, 105, 105, {200, 200, 200}},
      {3, 105, 105, kBlack},  // nothing at all
      {1, 99, 99, kWhite},    // 1.15 times larger, drawn from (98, 98)
      {1, 119, 119, kWhite},
      {1, 97, 97, kBlack},
      {1, 122, 122, kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << " at " << c.px << "," << c.py);
    auto b = CreateImageButton("gfx/white.png", 100, 100, 1, c.effect, 0);
    plat::SetBlend(plat::Blend::Alpha);
    plat::Cls();
    b->Draw();
    // When not hovered, every effect draws the plain white picture over 100..119.
    EXPECT_TRUE(PixelNear(105, 105, kWhite));
    b->isOver = 1;
    plat::Cls();
    b->Draw();
    EXPECT_TRUE(PixelNear(c.px, c.py, c.colour, 4));
    // After each Draw the colour and scale must be back to white and 1, so later drawing is
    // neither tinted nor scaled.
    int r = 0, g = 0, bl = 0;
    plat::GetColor(r, g, bl);
    EXPECT_EQ(std::make_tuple(r, g, bl), std::make_tuple(255, 255, 255));
    float sx = 0, sy = 0;
    plat::GetScale(sx, sy);
    EXPECT_EQ(std::make_pair(sx, sy), std::make_pair(1.f, 1.f));
  }
}

TEST_F(KvlTest, AnimAndTextButtonsDrawTheirFrames) {
  auto a = CreateAnimButton("gfx/buttons/wide.png", 100, 100, 1, 0);
  // Shares the anim button's image. For this button, setting selected is what switches it to the
  // over frame below.
  auto t = CreateTextAnimButton(a->image, 300, 100, 2, "", nullptr, 0, 0, 0);
  plat::SetBlend(plat::Blend::Alpha);
  plat::Cls();
  a->Draw();
  t->Draw();
  EXPECT_TRUE(PixelNear(105, 105, kOut));
  EXPECT_TRUE(PixelNear(305, 105, kOut));
  a->isOver = 1;
  t->selected = 1;
  a->Draw();
  t->Draw();
  EXPECT_TRUE(PixelNear(105, 105, kOver));
  EXPECT_TRUE(PixelNear(305, 105, kOver));
  // Hidden buttons leave the cleared screen black.
  a->visible = 0;
  t->visible = 0;
  plat::Cls();
  a->Draw();
  t->Draw();
  EXPECT_TRUE(PixelNear(105, 105, kBlack));
  EXPECT_TRUE(PixelNear(305, 105, kBlack));
}

TEST_F(KvlTest, CaptionIsCentredWithItsOffsetsInTheDefaultFont) {
  // A clear strip, so only the caption shows.
  Png("gfx/clear.png", 200, 41, [](int, int) { return Rgba{0, 0, 0, 0}; });
  const plat::FontRef font =
      plat::LoadFont("/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf", 20, true);
  ASSERT_NE(font, nullptr);
  plat::SetFont(font);
  auto t = CreateTextAnimButton("gfx/clear.png", 300, 300, 1, "Newest", nullptr, 0, -5, 3);
  plat::SetBlend(plat::Blend::Alpha);
  plat::Cls();
  t->Draw();
  // Draw with a null font switched to the default font and left it current. This is why TextWidth
  // and TextHeight, measured after Draw, use the caption's own font.
  EXPECT_EQ(plat::GetFont(), nullptr);  // the default font stays current
  const plat::PixmapRef drawn = plat::GrabPixmap(250, 250, 200, 150);
  // Centre (350, 320.5), the halves of the text size integer-divided.
  const float left = 350 - plat::TextWidth("Newest") / 2 + 3;
  const float top = 320.5f - plat::TextHeight() / 2 - 5;
  plat::Cls();
  DrawShadowedText("Newest", static_cast<int>(left), static_cast<int>(top), nullptr, 0, 255, 255,
                   255);
  const plat::PixmapRef expected = plat::GrabPixmap(250, 250, 200, 150);
  ASSERT_TRUE(drawn && expected);
  // The caption must match the hand-drawn text exactly. Counting lit pixels rules out both grabs
  // being blank.
  EXPECT_TRUE(drawn->rgba == expected->rgba);
  int lit = 0;
  for (size_t i = 0; i < drawn->rgba.size(); i += 4) lit += drawn->rgba[i] > 200;
  EXPECT_GT(lit, 10);
}

TEST_F(KvlTest, MenuPollsInOrderAndStopsAtTheFirstReport) {
  TKVLMenu m;
  // AddItem takes ownership of each Probe, and the raw pointers are kept only for inspection.
  auto* first = new Probe(100, 100, 50, 50, 1);
  auto* second = new Probe(120, 120, 50, 50, 2);  // overlaps the first
  auto* zero = new Probe(300, 100, 50, 50, 0);
  auto* after = new Probe(300, 100, 50, 50, 5);  // behind the id-0 button
  m.AddItem(std::unique_ptr<TKVLButton>(first));
  m.AddItem(std::unique_ptr<TKVLButton>(second));
  m.AddItem(std::unique_ptr<TKVLButton>(zero));
  m.AddItem(std::unique_ptr<TKVLButton>(after));
  MoveTo(130, 130);
  Press();
  // At (130, 130) both first and second lie under the mouse. State returns the first non-zero
  // report, 1, and never polls second, so its isOver stays 0.
  EXPECT_EQ(m.State(), 1);
  EXPECT_EQ(second->isOver, 0);  // not polled
  MoveTo(320, 120);
  // zero runs its hooks but reports 0, so polling goes on to after, which sits in the same place.
  EXPECT_EQ(m.State(), 5);
  EXPECT_EQ(zero->log, "over click ");
  m.enabled = 0;
  // A disabled or hidden menu returns 0 and polls nothing, which is why after's log gains no
  // further click.
  EXPECT_EQ(m.State(), 0);
  m.enabled = 1;
  m.visible = 0;
  EXPECT_EQ(m.State(), 0);
  EXPECT_EQ(after->log, "over click ");
  Release();

  // GetItem returns the first item with that id in insertion order, or nullptr if none has it.
  // With two items now holding id 1, it still returns first.
  EXPECT_EQ(m.GetItem(5), after);
  EXPECT_EQ(m.GetItem(7), nullptr);
  second->id = 1;
  EXPECT_EQ(m.GetItem(1), first);
  // RestrictOverItem sets selected on every item whose id matches and clears it on all the others,
  // so an unknown id clears every item.
  m.RestrictOverItem(1);
  EXPECT_EQ(std::make_tuple(first->selected, second->selected, zero->selected, after->selected),
            std::make_tuple(1, 1, 0, 0));
  m.RestrictOverItem(42);
  EXPECT_EQ(first->selected + second->selected + zero->selected + after->selected, 0);
}

TEST_F(KvlTest, MenuDrawSetsTheAlphaOnlyWhenVisible) {
  TKVLMenu m;
  auto* p = new Probe(0, 0, 1, 1, 1);
  m.AddItem(std::unique_ptr<TKVLButton>(p));
  plat::SetAlpha(0.3f);
  m.visible = 0;
  // A hidden menu leaves the alpha at 0.3 and draws no item. A visible one draws its items at 0.6
  // and then sets the alpha to 1.0 rather than back to 0.3.
  m.Draw(0.6f);
  EXPECT_FLOAT_EQ(plat::GetAlpha(), 0.3f);
  EXPECT_EQ(p->drawnAlpha, -1);
  m.visible = 1;
  m.Draw(0.6f);
  EXPECT_FLOAT_EQ(p->drawnAlpha, 0.6f);
  EXPECT_FLOAT_EQ(plat::GetAlpha(), 1.0f);
}

}  // namespace
