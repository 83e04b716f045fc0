/*
 * Checks the help board in both editions. The screen THelp::Draw produces must match one drawn by
 * hand from a table of line indices and tops. Every line must end at least 8 px short of the
 * board's right border, and the wording may differ between editions only in the lines checked. The
 * fixture swaps bundleDir, gEdition and dialogList for test values in SetUp and puts them back in
 * TearDown, so a test may set gEdition freely.
 */
#include "garden/help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/edition.h"
#include "common/globals.h"
#include "common/shadowed_text.h"
#include "platform/gfx.h"
#include "support/paths.h"
#include "support/screen.h"
#include "widgets/dialogs.h"

namespace {

class HelpTest : public testsupport::ScreenTest {
 protected:
  // The base SetUp runs first so the screen exists. The old globals are saved before being
  // overwritten, and dialogList points into dialogs_, which the fixture owns until TearDown
  // restores the old pointer.
  void SetUp() override {
    ScreenTest::SetUp();
    oldBundle_ = bundleDir;
    oldEdition_ = gEdition;
    oldDialogs_ = dialogList;
    bundleDir = TestResourceDir();
    dialogs_ = std::make_unique<TDialogsList>();
    dialogList = dialogs_.get();
  }
  void TearDown() override {
    dialogList = oldDialogs_;
    gEdition = oldEdition_;
    bundleDir = oldBundle_;
    ScreenTest::TearDown();
  }

  std::unique_ptr<TDialogsList> dialogs_;
  TDialogsList* oldDialogs_ = nullptr;
  Edition oldEdition_{};
  std::string oldBundle_;
};

// Grabs the whole screen, so two grabs compared by their rgba bytes must each start from a cleared
// screen.
plat::PixmapRef Frame() { return plat::GrabPixmap(0, 0, plat::kScreenWidth, plat::kScreenHeight); }

TEST_F(HelpTest, LinesAreDrawnInTheirOrderAndPlacesInBothEditions) {
  struct Line {
    int index;
    int top;
  };
  struct Case {
    Edition edition;
    size_t count;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {Edition::Floravia,
       7,
       {{0, 225}, {1, 250}, {2, 275}, {3, 320}, {6, 345}, {4, 385}, {5, 410}}},
      {Edition::Alt, 6, {{0, 230}, {1, 255}, {2, 280}, {3, 330}, {4, 380}, {5, 405}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition == Edition::Alt ? "floravia-alt" : "floravia");
    gEdition = c.edition;
    THelp h;
    ASSERT_EQ(h.lines.size(), c.count);

    // The same picture drawn line by line from the table above.
    plat::Cls();
    // The same board THelp::Draw must produce. The text goes at x 240, in h.font, in white with a
    // shadow.
    DrawDialogFrame(180, 165, 32, 6);
    plat::SetFont(h.font);
    for (const Line& l : c.lines)
      DrawShadowedText(h.lines[l.index], 240, l.top, nullptr, 0, 255, 255, 255);
    const plat::PixmapRef expected = Frame();

    plat::Cls();
    h.Draw();
    const plat::PixmapRef drawn = Frame();
    ASSERT_TRUE(expected && drawn);
    EXPECT_TRUE(expected->rgba == drawn->rgba);

    // The text really reaches the screen: white ink in the first line's rows.
    bool ink = false;
    // Scans 15 rows from the first line's top, over x 240..599, for a pixel above 200 in all three
    // channels, and stops at the first one found.
    for (int y = c.lines[0].top; y < c.lines[0].top + 15 && !ink; ++y) {
      for (int x = 240; x < 600 && !ink; ++x) {
        const std::uint8_t* p = drawn->At(x, y);
        ink = p[0] > 200 && p[1] > 200 && p[2] > 200;
      }
    }
    EXPECT_TRUE(ink);

    // After Draw the colour must be white again, and h.font stays the current font.
    int r, g, b;
    plat::GetColor(r, g, b);
    EXPECT_EQ(r + g + b, 3 * 255);
    EXPECT_EQ(plat::GetFont(), h.font);
  }
}

// The longest line (the other edition's one-line shovel help) and all the
// others end with room to spare before the board's right border.
TEST_F(HelpTest, EveryLineEndsInsideTheBoardInBothEditions) {
  for (Edition edition : {Edition::Floravia, Edition::Alt}) {
    SCOPED_TRACE(edition == Edition::Alt ? "floravia-alt" : "floravia");
    gEdition = edition;
    THelp h;
    plat::Cls();
    DrawDialogFrame(180, 165, 32, 6);
    const plat::PixmapRef board = Frame();
    plat::Cls();
    h.Draw();
    const plat::PixmapRef drawn = Frame();
    ASSERT_TRUE(board && drawn);

    // The border's inner edge: the first pixel right of the text area that
    // is not the board's flat inside.
    const int row = 340;
    // The board's inside colour is taken at x 700, row 340. The border is the first pixel to the
    // right whose summed channel difference exceeds 12, with the scan capped at 1000.
    const std::uint8_t* inside = board->At(700, row);
    int border = 700;
    while (border < 1000) {
      const std::uint8_t* p = board->At(border, row);
      if (std::abs(p[0] - inside[0]) + std::abs(p[1] - inside[1]) + std::abs(p[2] - inside[2]) > 12)
        break;
      ++border;
    }
    ASSERT_GT(border, 780);
    ASSERT_LT(border, 820);

    // The text's rightmost pixel, shadows included.
    int right = -1;
    // Any pixel that differs from the empty board within y 220..439 and x 240..839 counts as text,
    // and right keeps the largest such x. right > 600 proves the text was found at all.
    for (int y = 220; y < 440; ++y) {
      for (int x = 240; x < 840; ++x) {
        if (std::memcmp(board->At(x, y), drawn->At(x, y), 3) != 0) right = std::max(right, x);
      }
    }
    ASSERT_GT(right, 600);
    // For example, a border at 800 allows text up to x 792.
    EXPECT_LE(right, border - 8) << "text reaches x " << right << ", the border starts at "
                                 << border;
  }
}

TEST_F(HelpTest, EditionWording) {
  gEdition = Edition::Floravia;
  THelp floravia;
  EXPECT_EQ(floravia.lines[6], "show SHOVEL CURSOR.");
  gEdition = Edition::Alt;
  THelp alt;
  EXPECT_EQ(alt.lines[3], "Use right mouse button or control-click to show SHOVEL CURSOR.");
  EXPECT_EQ(alt.lines[5], "cursor over it and press the RIGHT MOUSE BUTTON ");
  for (int i : {0, 1, 2, 4}) EXPECT_EQ(alt.lines[i], floravia.lines[i]);
}

}  // namespace
