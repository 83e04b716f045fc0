/*
 * Tests TDialogsList with fixture pictures: nine frame pieces in distinct colours, two-cell button
 * strips, and an 11x7 text picture. In each strip the first cell is the normal look and the second
 * the hovered one. Dialogs are added with a text picture, an id and a cancel flag. ShowDialog
 * makes one dialog current, Check reads the mouse and returns the answer, and Draw paints the
 * current dialog. PressAt presses, checks and releases, so each answer comes from one fresh press.
 */
#include "widgets/dialogs.h"

#include <gtest/gtest.h>

#include "platform/gfx.h"
#include "widget_fixture.h"

namespace {

using testsupport::PixelNear;
using testsupport::Rgba;

const Rgba kYes0{200, 0, 0}, kYes1{255, 100, 100};
const Rgba kNo0{0, 200, 0}, kNo1{100, 255, 100};
const Rgba kCancel0{0, 0, 200}, kCancel1{100, 100, 255};
const Rgba kText{250, 250, 0};

// A distinct colour for each of the nine frame pieces.
Rgba PieceColour(int i) { return {30 + 25 * i, 250 - 25 * i, 60 + (i % 3) * 80}; }

class DialogTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    const char* pieces[9] = {"lg", "gora", "pg", "prawo", "pd", "dol", "ld", "lewo", "srodek"};
    // Small markers, so every piece's top-left corner can be read back;
    // the centre is the real 8x8.
    for (int i = 0; i < 9; ++i) {
      // Edge and corner tiles sit at fixed offsets, so 4x4 markers are enough to show each
      // placement; the centre is scaled, so its real size matters.
      const int size = i == 8 ? 8 : 4;
      SolidPng(std::string("gfx/frames/dialog-") + pieces[i] + ".png", size, size, PieceColour(i));
    }
    // The button widths used below come from these cells: yes 91, no 79 and cancel 137 pixels.
    Strip("gfx/buttons/yes.png", 91, kYes0, kYes1);
    Strip("gfx/buttons/no.png", 79, kNo0, kNo1);
    Strip("gfx/buttons/cancelDuze.png", 137, kCancel0, kCancel1);
    SolidPng("gfx/text/odd.png", 11, 7, kText);
    list_ = std::make_unique<TDialogsList>();
    list_->AddDialog("gfx/text/odd.png", 1, 1);  // the save question
    list_->AddDialog("", 2, 0);                  // the clear question, here without text
    list_->AddDialog("", 1, 0);                  // a second dialog of id 1
  }
  void Strip(const std::string& rel, int cellWidth, Rgba c0, Rgba c1) {
    Png(rel, 2 * cellWidth, 64, [=](int x, int) { return x < cellWidth ? c0 : c1; });
  }
  int PressAt(int x, int y) {
    MoveTo(x, y);
    Press();
    const int answer = list_->Check();
    Release();
    return answer;
  }

  std::unique_ptr<TDialogsList> list_;
};

TEST_F(DialogTest, ButtonPlacesWithAndWithoutCancel) {
  const TDialog& save = *list_->dialogs[0];
  const TDialog& clear = *list_->dialogs[1];
  EXPECT_EQ(save.hasImage, 1);
  EXPECT_EQ(clear.hasImage, 0);
  EXPECT_EQ(std::make_pair(save.left, save.top), std::make_pair(200, 200));
  EXPECT_EQ(std::make_pair(save.yesX, save.yesY), std::make_pair(320, 315));
  EXPECT_EQ(std::make_pair(save.noX, save.noY), std::make_pair(445, 315));
  EXPECT_EQ(std::make_pair(save.cancelX, save.cancelY), std::make_pair(550, 310));
  // Without a cancel button, yes moves 55 pixels right and no takes cancel's x of 550.
  EXPECT_EQ(std::make_pair(clear.yesX, clear.yesY), std::make_pair(375, 315));
  EXPECT_EQ(std::make_pair(clear.noX, clear.noY), std::make_pair(550, 315));
}

TEST_F(DialogTest, AnswersByTheButtonUnderTheFivePixelBox) {
  struct Case {
    int id, mx, my;
    bool answered;
    int answer;
  };
  // A 91x64 yes cell at (320, 315) spans 320..410 by 315..378. The pointer is tested as a 5x5 box
  // from its position, so (316, 311) reaches (320, 315) but the box from (315, 311) ends at 319.
  // The box from (411, 340) starts right of the button.
  const Case cases[] = {
      // Save question (with cancel): yes 320..410, no 445..523, cancel 550..686.
      {1, 330, 330, true, 1},
      {1, 450, 330, true, -1},
      {1, 600, 330, true, 0},
      {1, 316, 311, true, 1},   // the box reaches 4 pixels right and down
      {1, 315, 311, false, 0},  // and no further
      {1, 410, 378, true, 1},
      {1, 411, 340, false, 0},  // solid pixels left of the pointer don't count
      {1, 330, 379, false, 0},
      // Clear question (no cancel): yes 375..465, no 550..628.
      {2, 380, 330, true, 2},
      {2, 560, 330, true, -2},
      {2, 330, 330, false, 0},
      {2, 640, 330, false, 0},  // where a cancel button would be
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dialog " << c.id << " at " << c.mx << "," << c.my);
    list_->ShowDialog(c.id);
    TDialog* shown = list_->current;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(PressAt(c.mx, c.my), c.answer);
    EXPECT_EQ(list_->current, c.answered ? nullptr : shown);
    // Yes answers the id and no answers -id. Cancel answers 0 like no answer at all, but sets
    // cancelOver and closes the dialog.
    EXPECT_EQ(shown->cancelOver, c.answered && c.answer == 0 ? 1 : 0);
    list_->ShowDialog(0);
    EXPECT_EQ(list_->current, nullptr);
  }
}

TEST_F(DialogTest, HeldButtonAnswersOnceAndCheckWithoutDialogLeavesTheMouse) {
  MoveTo(330, 330);
  Press();
  // With no dialog shown, Check returns 0 and leaves the held button in place.
  EXPECT_EQ(list_->Check(), 0);
  EXPECT_TRUE(plat::MouseDown(plat::kMouseLeft));
  list_->ShowDialog(1);
  EXPECT_EQ(list_->Check(), 1);
  // An answer flushes the mouse, so the still-held button is not seen as a new press.
  EXPECT_FALSE(plat::MouseDown(plat::kMouseLeft));
  list_->ShowDialog(1);
  EXPECT_EQ(list_->Check(), 0);  // still held, but flushed
  EXPECT_NE(list_->current, nullptr);
}

// Press and release between two frames, as a touchpad taps.
TEST_F(DialogTest, TapAnswersOnce) {
  list_->ShowDialog(1);
  MoveTo(330, 330);
  Press();
  // The press counts even though it was released before Check ran.
  Release();
  EXPECT_EQ(list_->Check(), 1);
  list_->ShowDialog(1);
  EXPECT_EQ(list_->Check(), 0);
}

TEST_F(DialogTest, EnteringEachButtonPlaysTheClickOnce) {
  list_->ShowDialog(1);
  MoveTo(330, 330);
  list_->Check();
  list_->Check();
  MoveTo(340, 330);
  list_->Check();
  MoveTo(450, 330);
  list_->Check();
  MoveTo(330, 330);
  list_->Check();
  // Moving within the yes button, from 330 to 340, adds no click; entering no and then yes again
  // does.
  EXPECT_EQ(engine_.sfx, (std::vector<std::string>{"przycisk", "przycisk", "przycisk"}));
  EXPECT_EQ(list_->current->yesOver, 1);
  EXPECT_EQ(list_->current->noOver, 0);
}

TEST_F(DialogTest, ShowDialogPicksTheFirstOfAnIdAndIgnoresUnknownIds) {
  list_->ShowDialog(7);
  EXPECT_EQ(list_->current, nullptr);
  list_->ShowDialog(1);
  EXPECT_EQ(list_->current, list_->dialogs[0].get());
  list_->ShowDialog(2);
  EXPECT_EQ(list_->current, list_->dialogs[1].get());
  // An unknown id leaves the current dialog as it was; only 0 clears it.
  list_->ShowDialog(7);
  EXPECT_EQ(list_->current, list_->dialogs[1].get());
  list_->ShowDialog(0);
  EXPECT_EQ(list_->current, nullptr);
}

TEST_F(DialogTest, FramePiecesLandWhereTheOffsetsPutThem) {
  plat::Cls();
  plat::SetBlend(plat::Blend::Alpha);
  plat::SetAlpha(1);
  TDialogsList* const saved = dialogList;
  // DrawDialogFrame takes its pieces from the global dialogList, so the global is pointed at this
  // list and restored right after.
  dialogList = list_.get();
  DrawDialogFrame(200, 200, 28, 2);
  dialogList = saved;
  float sx = 0, sy = 0;
  plat::GetScale(sx, sy);
  // The centre is drawn scaled, and the scale must be back at 1 afterwards.
  EXPECT_EQ(std::make_pair(sx, sy), std::make_pair(1.0f, 1.0f));

  struct Spot {
    int x, y, piece;
  };
  // For a frame at (200, 200), 28 wide and 2 high, the corners land at (200, 220), (712, 220),
  // (200, 348) and (712, 348). Twenty-eight top tiles every 16 pixels from x 264 reach 696, and
  // the bottom uses 14 tiles every 32. From y 284 the left side has 2 tiles every 32 and the right
  // 4 every 16, so both sides span 64 pixels.
  std::vector<Spot> spots = {{200, 220, 0}, {712, 220, 2}, {200, 348, 6}, {712, 348, 4}};
  for (int i = 0; i < 28; ++i) spots.push_back({264 + 16 * i, 220, 1});
  for (int i = 0; i < 14; ++i) spots.push_back({264 + 32 * i, 348, 5});
  for (int i = 0; i < 2; ++i) spots.push_back({200, 284 + 32 * i, 7});
  for (int i = 0; i < 4; ++i) spots.push_back({712, 284 + 16 * i, 3});
  for (const Spot& s : spots) {
    SCOPED_TRACE(testing::Message() << "piece " << s.piece << " at " << s.x << "," << s.y);
    EXPECT_TRUE(PixelNear(s.x + 1, s.y + 1, PieceColour(s.piece)));
    EXPECT_TRUE(PixelNear(s.x + 3, s.y + 3, PieceColour(s.piece)));
  }
  // Nothing between the tiles, nothing past their counts.
  EXPECT_TRUE(PixelNear(270, 221, {0, 0, 0}));
  EXPECT_TRUE(PixelNear(280, 349, {0, 0, 0}));
  EXPECT_TRUE(PixelNear(201, 301, {0, 0, 0}));
  EXPECT_TRUE(PixelNear(713, 298, {0, 0, 0}));
  EXPECT_TRUE(PixelNear(713, 349 + 32, {0, 0, 0}));
  // The centre, scaled by (56, 12), covers (264, 252) to (711, 347).
  for (auto [x, y] : {std::pair{266, 254}, {490, 300}, {709, 345}}) {
    EXPECT_TRUE(PixelNear(x, y, PieceColour(8), 10)) << x << "," << y;
  }
  EXPECT_TRUE(PixelNear(262, 300, {0, 0, 0}));
  EXPECT_TRUE(PixelNear(490, 250, {0, 0, 0}));
}

TEST_F(DialogTest, DrawShowsTextPictureCentredAndButtonCells) {
  list_->ShowDialog(1);
  plat::Cls();
  list_->Draw();
  // An 11x7 text picture centred on (495, 290), halves rounded down.
  EXPECT_TRUE(PixelNear(490, 287, kText));
  // The left edge is 495 - 5 = 490 and the top 290 - 3 = 287, so the picture ends at (500, 293).
  EXPECT_TRUE(PixelNear(500, 293, kText));
  EXPECT_TRUE(PixelNear(489, 287, PieceColour(8), 10));
  EXPECT_TRUE(PixelNear(501, 290, PieceColour(8), 10));
  EXPECT_TRUE(PixelNear(495, 294, PieceColour(8), 10));
  EXPECT_TRUE(PixelNear(321, 316, kYes0));
  EXPECT_TRUE(PixelNear(446, 316, kNo0));
  EXPECT_TRUE(PixelNear(551, 311, kCancel0));
  // (560, 330) is over cancel, so the next Draw shows cancel's hovered cell.
  MoveTo(560, 330);
  list_->Check();
  list_->Draw();
  EXPECT_TRUE(PixelNear(551, 311, kCancel1));

  // Without text picture and cancel: only the frame and two buttons.
  list_->ShowDialog(2);
  plat::Cls();
  list_->Draw();
  EXPECT_TRUE(PixelNear(495, 290, PieceColour(8), 10));
  EXPECT_TRUE(PixelNear(376, 316, kYes0));
  EXPECT_TRUE(PixelNear(551, 316, kNo0));
  EXPECT_TRUE(PixelNear(650, 360, {0, 0, 0}));  // where cancel would be
  list_->ShowDialog(0);
  plat::Cls();
  // With no current dialog, Draw paints nothing.
  list_->Draw();
  EXPECT_TRUE(PixelNear(376, 316, {0, 0, 0}));
}

}  // namespace
