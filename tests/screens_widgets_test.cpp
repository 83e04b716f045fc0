/*
 * Checks two option-screen widgets by drawing them and probing pixels: the TPrzesowak slider, with
 * its minus and plus buttons, track and pointer, and the TOnOff switch, with its on and off
 * pictures. Each fixture writes solid-colour PNGs into the bundle before a widget is built, so
 * every drawn part shows up as one known colour and its place can be tested pixel by pixel. Hit
 * tests move the mouse with MoveTo, then call the widget's check methods. These test a box whose
 * top-left corner sits on the mouse against the pictures' opaque pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx.h"
#include "screens/on_off_switch.h"
#include "screens/volume_slider.h"
#include "screens_fixture.h"
#include "support/screen.h"

namespace {

using testsupport::PixelNear;
using testsupport::Rgba;

// Cls leaves the screen black, and each picture gets its own colour, so a probed pixel tells which
// part, if any, covers it.
const Rgba kBlack{0, 0, 0};
const Rgba kPlus{0, 200, 0};
const Rgba kMinus{200, 0, 0};
const Rgba kTrack{90, 90, 90};
const Rgba kPointer{250, 200, 0};
const Rgba kOn{0, 160, 255};
const Rgba kOff{255, 100, 0};
const Rgba kSlash{200, 200, 200};

class SliderTest : public screenstest::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // Even sizes: the centred pictures sit on whole pixels.
    SolidPng("gfx/options/plus.png", 20, 20, kPlus);
    SolidPng("gfx/options/minus.png", 20, 20, kMinus);
    SolidPng("gfx/options/zakres.png", 110, 10, kTrack);
    SolidPng("gfx/options/wskaznik.png", 10, 14, kPointer);
  }
  // Clears the screen and resets the colour to white before drawing, so each picture shows in its
  // own colour and nothing from an earlier frame is left.
  void Draw(TPrzesowak& slider) {
    plat::Cls();
    plat::SetColor(255, 255, 255);
    slider.Rysuj();
  }
};

TEST_F(SliderTest, StepsStayWithinTheRange) {
  // Any nonzero step moves up one and zero moves down one, clamped to 0..100: {1, -3, 2} rises to
  // 2, and {99, 7, 100} stops at 100.
  const struct {
    int from, up, to;
  } cases[] = {{50, 1, 51}, {50, 0, 49}, {100, 1, 100}, {0, 0, 0}, {99, 7, 100}, {1, -3, 2}};
  for (const auto& c : cases) {
    TPrzesowak slider;
    slider.position = c.from;
    slider.ZmienPozycje(c.up);
    EXPECT_EQ(slider.position, c.to) << c.from << " with " << c.up;
  }
}

TEST_F(SliderTest, PointerFollowsTheMouseWithinTheTrack) {
  auto slider = TPrzesowak::Konstruktor(675, 255);
  EXPECT_EQ(slider->position, 0);
  // The value is the mouse x less the track's left end, 625, clamped to 0..100: 675 gives 50, 724
  // gives 99 and 300 gives 0. The y of 400 lies off the slider and plays no part.
  const struct {
    int mouseX, position;
  } cases[] = {{675, 50}, {626, 1}, {625, 0}, {300, 0}, {724, 99}, {725, 100}, {1000, 100}};
  for (const auto& c : cases) {
    MoveTo(c.mouseX, 400);
    slider->ZmienPozycjeDoKursora();
    EXPECT_EQ(slider->position, c.position) << "mouse at " << c.mouseX;
  }
}

TEST_F(SliderTest, ResetLowersTheHoverFlagsOnly) {
  TPrzesowak slider;
  slider.plusHover = slider.minusHover = slider.dragging = 1;
  slider.position = 30;
  slider.Reset();
  EXPECT_EQ(slider.plusHover, 0);
  EXPECT_EQ(slider.minusHover, 0);
  EXPECT_EQ(slider.dragging, 1);
  EXPECT_EQ(slider.position, 30);
}

TEST_F(SliderTest, DrawsEachPartCentredOnItsPlace) {
  auto slider = TPrzesowak::Konstruktor(675, 255);
  Draw(*slider);
  EXPECT_TRUE(PixelNear(675, 260, kTrack));  // track centred 5 px below y
  EXPECT_TRUE(PixelNear(729, 245, kPlus));   // plus centred on (739, 255)
  EXPECT_TRUE(PixelNear(748, 264, kPlus));
  EXPECT_TRUE(PixelNear(728, 250, kBlack));
  EXPECT_TRUE(PixelNear(601, 245, kMinus));  // minus centred on (611, 255)
  EXPECT_TRUE(PixelNear(600, 250, kBlack));
  EXPECT_TRUE(PixelNear(620, 241, kPointer));  // value 0: pointer on (625, 248)
  EXPECT_TRUE(PixelNear(629, 254, kPointer));
  EXPECT_TRUE(PixelNear(630, 248, kBlack));

  slider->position = 100;  // pointer on (725, 248)
  Draw(*slider);
  EXPECT_TRUE(PixelNear(720, 241, kPointer));
  EXPECT_TRUE(PixelNear(719, 248, kBlack));

  // A highlighted button grows about its centre; nothing after it does.
  slider->position = 0;
  slider->plusHover = 1;
  Draw(*slider);
  // (727, 243) lies outside the natural 729..748 square, so the plus must be drawn scaled up here,
  // and the scale must be back to 1 afterwards.
  EXPECT_TRUE(PixelNear(727, 243, kPlus));
  EXPECT_TRUE(PixelNear(600, 250, kBlack));
  EXPECT_TRUE(PixelNear(630, 248, kBlack));
  float sx, sy;
  plat::GetScale(sx, sy);
  EXPECT_EQ(sx, 1.0f);
  slider->plusHover = 0;
  slider->minusHover = 1;
  Draw(*slider);
  EXPECT_TRUE(PixelNear(600, 250, kMinus));
  EXPECT_TRUE(PixelNear(728, 250, kBlack));
}

TEST_F(SliderTest, HitTestsUseABoxAtTheMouse) {
  auto slider = TPrzesowak::Konstruktor(675, 255);
  // Plus covers x 729..748, y 245..264; minus x 601..620; the pointer at
  // value 0 covers x 620..629, y 241..254. Boxes: 20x20 for the buttons,
  // 10x10 for the pointer, their top-left corner on the mouse.
  const struct {
    int x, y;
    int plus, minus, pointer;
  } cases[] = {
      {710, 226, 1, 0, 0}, {709, 240, 0, 0, 0}, {748, 264, 1, 0, 0}, {749, 250, 0, 0, 0},
      {740, 225, 0, 0, 0}, {582, 226, 0, 1, 0}, {621, 250, 0, 0, 1}, {611, 232, 0, 1, 1},
      {610, 240, 0, 1, 0}, {629, 254, 0, 0, 1}, {630, 245, 0, 0, 0}, {620, 231, 0, 1, 0},
  };
  // Worked case: at (611, 232) the 20x20 box spans x 611..630 and y 232..251, which meets the
  // minus. The 10x10 box spans 611..620 by 232..241, which just reaches the pointer's corner at
  // (620, 241). At (620, 231) that box misses the pointer by one row.
  for (const auto& c : cases) {
    MoveTo(c.x, c.y);
    EXPECT_EQ(slider->SprawdzStanPlusa(), c.plus) << c.x << "," << c.y;
    EXPECT_EQ(slider->SprawdzStanMinusa(), c.minus) << c.x << "," << c.y;
    EXPECT_EQ(slider->SprawdzStanSuwaka(), c.pointer) << c.x << "," << c.y;
  }
  // The pointer is hit where the value puts it.
  slider->position = 100;
  MoveTo(611, 232);
  EXPECT_EQ(slider->SprawdzStanSuwaka(), 0);
  MoveTo(711, 232);
  EXPECT_EQ(slider->SprawdzStanSuwaka(), 1);
  // A highlighted button is still hit at its natural size.
  slider->plusHover = 1;
  MoveTo(708, 240);
  EXPECT_EQ(slider->SprawdzStanPlusa(), 0);
  // The widgets make no sound of their own.
  EXPECT_TRUE(engine_.sfx.empty());
}

TEST_F(SliderTest, OnlyOpaquePixelsAreHit) {
  // The plus button's left half is see-through.
  std::vector<std::uint8_t> rgba = testsupport::SolidRgba(20, 20, kPlus);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) rgba[(y * 20 + x) * 4 + 3] = 0;
  testsupport::WritePng(bundleDir + "gfx/options/plus.png", 20, 20, rgba);
  auto slider = TPrzesowak::Konstruktor(675, 255);
  MoveTo(710, 250);  // the box reaches x 729 only
  EXPECT_EQ(slider->SprawdzStanPlusa(), 0);
  MoveTo(720, 250);  // ... and now x 739
  EXPECT_EQ(slider->SprawdzStanPlusa(), 1);
}

TEST_F(SliderTest, MissingPicturesAreNeitherDrawnNorHit) {
  // A fresh empty folder holds none of the PNGs, so the slider loads nothing. Drawing and hit
  // tests must then do nothing and report no message.
  bundleDir = testsupport::MakeTempDir();
  auto slider = TPrzesowak::Konstruktor(675, 255);
  Draw(*slider);
  EXPECT_TRUE(PixelNear(675, 260, kBlack));
  // The box's top-left corner sits 5 px left of each of the minus, pointer and plus centres, so
  // the box covers each part in turn.
  for (int x : {611, 625, 739}) {
    MoveTo(x - 5, 250);
    EXPECT_EQ(
        slider->SprawdzStanPlusa() + slider->SprawdzStanMinusa() + slider->SprawdzStanSuwaka(), 0);
  }
  EXPECT_TRUE(messages_.empty());
}

class SwitchTest : public screenstest::ScreensTest {
 protected:
  // On is centred 40 px left of the switch's position, off 45 px right and 5 px lower, and the
  // slash on the position itself.
  void SetUp() override {
    ScreensTest::SetUp();
    SolidPng("gfx/options/slash.png", 10, 30, kSlash);
    SolidPng("gfx/options/on.png", 30, 20, kOn);
    SolidPng("gfx/options/off.png", 30, 20, kOff);
  }
};

TEST_F(SwitchTest, DrawsTheCurrentStateLarger) {
  auto onOff = TOnOff::Konstruktor(665, 375);
  EXPECT_EQ(onOff->state, 0);
  // On covers x 610..639 at scale 1, 605..644 at 1.3; off covers 695..724
  // and 690..729, 5 px lower.
  const struct {
    int state;
    Rgba at607, at692;
  } cases[] = {{0, kBlack, kOff}, {1, kOn, kBlack}, {7, kOn, kBlack}};
  // State 7 counts as on, like 1: the current picture is drawn 1.3 times larger, about 39x26, so x
  // 607 or x 692 is covered only when that picture is the current one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    onOff->state = c.state;
    plat::Cls();
    onOff->Rysuj();
    EXPECT_TRUE(PixelNear(665, 375, kSlash));
    EXPECT_TRUE(PixelNear(625, 375, kOn));
    EXPECT_TRUE(PixelNear(710, 380, kOff));
    EXPECT_TRUE(PixelNear(607, 375, c.at607));
    EXPECT_TRUE(PixelNear(692, 382, c.at692));
    float sx, sy;
    plat::GetScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
  }
}

TEST_F(SwitchTest, HitTestsUseTheNaturalSizeAndLeaveTheState) {
  auto onOff = TOnOff::Konstruktor(665, 375);
  // On covers x 610..639, y 365..384; off x 695..724, y 370..389.
  const struct {
    int x, y;
    int on, off;
  } cases[] = {{601, 356, 1, 0}, {600, 370, 0, 0}, {639, 384, 1, 0}, {640, 375, 0, 0},
               {686, 361, 0, 1}, {685, 375, 0, 0}, {724, 389, 0, 1}, {700, 390, 0, 0}};
  // The switch's box is 10x10: (601, 356) reaches x 610 and y 365, the on picture's corner. Hits
  // use the natural size, so both states give the same results, and the checks leave the state
  // unchanged.
  for (int state : {0, 1}) {
    onOff->state = state;
    for (const auto& c : cases) {
      MoveTo(c.x, c.y);
      EXPECT_EQ(onOff->SprawdzStanOn(), c.on) << c.x << "," << c.y << " state " << state;
      EXPECT_EQ(onOff->SprawdzStanOff(), c.off) << c.x << "," << c.y << " state " << state;
    }
    EXPECT_EQ(onOff->state, state);
  }
  EXPECT_TRUE(engine_.sfx.empty());
}

TEST_F(SwitchTest, ABoxOverBothPicturesHitsBoth) {
  // The wider pictures meet at x 669/670, so a box spanning x 662..671 and y 372..381 overlaps
  // both, and both checks return 1.
  SolidPng("gfx/options/on.png", 90, 20, kOn);    // x 580..669
  SolidPng("gfx/options/off.png", 80, 20, kOff);  // x 670..749
  auto onOff = TOnOff::Konstruktor(665, 375);
  MoveTo(662, 372);
  EXPECT_EQ(onOff->SprawdzStanOn(), 1);
  EXPECT_EQ(onOff->SprawdzStanOff(), 1);
}

}  // namespace
