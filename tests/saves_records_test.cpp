// Saved-garden records: listing the data folder, the online marker, and the
// browser's thumbnail grid (hits, double clicks, drawing).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "saves_fixture.h"

namespace savestest {
namespace {

using testsupport::PixelNear;
using testsupport::ReadPixel;

class SavesListingTest : public SavesTest {};

TEST_F(SavesListingTest, OnlyGardenFilesAreListedInGridCells) {
  WriteSave(1);
  WriteSave(2);
  ASSERT_TRUE(plat::WriteWholeFile(Doc("data/save1.ol"), ""));
  plat::DeleteFile(Doc("data/save2.png"));
  for (const char* other :
       {"options.ini", "temp", "temp.jpg", "Save4.SAV", "save4.png", "save5.sav.bak", "sav"}) {
    ASSERT_TRUE(plat::WriteWholeFile(Doc(std::string("data/") + other), "x\r\n"));
  }
  mgr_->Load("data");
  ASSERT_EQ(mgr_->saves.size(), 2u);
  // Listing order is the folder's: the first listed gets the first cell.
  EXPECT_EQ(mgr_->saves[0]->x, 236);
  EXPECT_EQ(mgr_->saves[0]->y, 150);
  EXPECT_EQ(mgr_->saves[1]->x, 532);
  EXPECT_EQ(mgr_->saves[1]->y, 150);
  for (const auto& s : mgr_->saves) {
    const int n = Number(*s);
    SCOPED_TRACE(s->path);
    EXPECT_EQ(s->path, "data/save" + std::to_string(n) + ".sav");
    EXPECT_EQ(s->name, "Garden " + std::to_string(n));
    EXPECT_EQ(s->online, n == 1 ? 1 : 0);
    // A garden without its thumbnail is listed all the same.
    EXPECT_EQ(s->image != nullptr, n == 1);
  }
  ASSERT_NE(mgr_->saves[Number(*mgr_->saves[0]) == 1 ? 0 : 1]->image, nullptr);
  EXPECT_EQ(mgr_->saves[Number(*mgr_->saves[0]) == 1 ? 0 : 1]->image->Width(), 256);
}

TEST_F(SavesListingTest, CellsAndScrollLimitByCount) {
  const struct {
    int gardens;
    int maxScrollRow;
  } cases[] = {{0, 0}, {1, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 2}, {10, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gardens);
    const auto old = plat::ReadDir(Doc("data"));
    for (const std::string& e : old.value()) plat::DeleteFile(Doc("data/" + e));
    WriteSaves(c.gardens);
    mgr_->Load("data");
    ASSERT_EQ(static_cast<int>(mgr_->saves.size()), c.gardens);
    EXPECT_EQ(mgr_->maxScrollRow, c.maxScrollRow);
    EXPECT_EQ(mgr_->viewW, 552);
    EXPECT_EQ(mgr_->viewH, 464);
    for (int i = 0; i < c.gardens; ++i) {
      EXPECT_EQ(mgr_->saves[i]->x, 236 + 296 * (i % 2)) << i;
      EXPECT_EQ(mgr_->saves[i]->y, 150 + 252 * (i / 2)) << i;
    }
  }
  // A second listing replaces the first.
  mgr_->Load("data");
  EXPECT_EQ(mgr_->saves.size(), 10u);
}

TEST_F(SavesListingTest, NamesAreTheFirstLineOfOddFiles) {
  const struct {
    const char* file;
    std::string bytes;
    const char* name;
  } cases[] = {
      {"a.b.sav", "Dots\r\ngfx/backgrounds/park\r\n0\r\n", "Dots"},
      {".sav", "Only an extension\n", "Only an extension"},
      {"lf.sav", "Un\rix\nsecond", "Unix"},
      {"nul.sav", std::string("Cut\0here\r\n", 10), "Cut"},
      {"empty.sav", "", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(plat::WriteWholeFile(Doc(std::string("data/") + c.file), c.bytes));
  }
  // A folder named like a garden file is listed too, without a name.
  ASSERT_TRUE(plat::CreateDir(Doc("data/folder.sav")));
  mgr_->Load("data");
  ASSERT_EQ(mgr_->saves.size(), std::size(cases) + 1);
  for (const auto& s : mgr_->saves) {
    std::string want;
    for (const auto& c : cases) {
      if (s->path == std::string("data/") + c.file) want = c.name;
    }
    EXPECT_EQ(s->name, want) << s->path;
  }
}

TEST_F(SavesListingTest, AFolderThatCannotBeListedShowsNoGardens) {
  WriteSaves(3);
  mgr_->Load("data");
  ASSERT_EQ(mgr_->saves.size(), 3u);
  mgr_->Load("missing");
  EXPECT_TRUE(mgr_->saves.empty());
  EXPECT_EQ(mgr_->maxScrollRow, 0);
  EXPECT_EQ(mgr_->viewW, 552);
  EXPECT_EQ(mgr_->viewH, 464);
}

TEST_F(SavesListingTest, OnlineMarker) {
  WriteSave(1);
  WriteSave(9);
  // Something else at the marker's path counts as sent as well.
  ASSERT_TRUE(plat::CreateDir(Doc("data/save9.ol")));
  mgr_->Load("data");
  for (const auto& s : mgr_->saves) EXPECT_EQ(s->online, Number(*s) == 9 ? 2 : 0) << s->path;

  TSave* first = nullptr;
  for (const auto& s : mgr_->saves) {
    if (Number(*s) == 1) first = s.get();
  }
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(plat::WriteWholeFile(Doc("data/save1.ol"), "left over"));
  first->SetOnline();
  first->SetOnline();
  EXPECT_EQ(first->online, 1);
  EXPECT_EQ(plat::ReadWholeFile(Doc("data/save1.ol")), std::string());

  // Saving the garden again in the editor takes the mark away.
  garden->LoadObjects("data/save1.sav");
  garden->SaveObjects("Garden 1", "data/save1");
  mgr_->Load("data");
  for (const auto& s : mgr_->saves) EXPECT_EQ(s->online, Number(*s) == 9 ? 2 : 0) << s->path;
}

class SavesGridTest : public SavesTest {
 protected:
  // A press at (x, y), then the grid's check.
  int ClickAt(int x, int y) {
    Press(x, y);
    return mgr_->CheckThumbs();
  }
};

TEST_F(SavesGridTest, ThumbnailHitEdges) {
  WriteSaves(5);
  mgr_->Load("data");
  // The record in the first cell, whichever garden the folder lists first.
  const struct {
    int x, y, scrollRow;
    int selected;  // 0: no hit
  } cases[] = {
      {236, 200, 0, 0},
      {237, 200, 0, 1},
      {492, 200, 0, 1},
      {493, 200, 0, 0},
      {300, 150, 0, 0},
      {300, 151, 0, 1},
      {300, 342, 0, 1},
      {300, 343, 0, 0},
      {300, 402, 0, 0},
      {300, 403, 0, 3},
      {533, 403, 0, 4},
      // Scrolled down a row: cells two to four, drawn a row higher.
      {300, 200, 1, 3},
      {600, 200, 1, 4},
      {300, 460, 1, 5},
      {600, 460, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " row " << c.scrollRow);
    mgr_->selected = 0;
    mgr_->scrollRow = c.scrollRow;
    now_ += 1000;
    EXPECT_EQ(ClickAt(c.x, c.y), 0);
    EXPECT_EQ(mgr_->selected, c.selected);
    EXPECT_EQ(sound_.Count(sound_.sfx, "thumb"), c.selected != 0 ? 1 : 0);
    sound_.sfx.clear();
    // The press was taken, hit or not.
    EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 0);
  }
}

TEST_F(SavesGridTest, DoubleClickWithin300Milliseconds) {
  WriteSaves(2);
  mgr_->Load("data");
  const Point a = Cell(0);
  const Point b = Cell(1);
  EXPECT_EQ(ClickAt(a.x, a.y), 0);
  now_ += 299;
  EXPECT_EQ(ClickAt(a.x, a.y), 1);
  EXPECT_EQ(mgr_->selected, 1);
  // The first click still counts: a third one soon after is a double too.
  EXPECT_EQ(ClickAt(a.x, a.y), 1);

  now_ += 1000;
  EXPECT_EQ(ClickAt(a.x, a.y), 0);
  now_ += 300;
  EXPECT_EQ(ClickAt(a.x, a.y), 0);  // becomes the new first click
  now_ += 299;
  EXPECT_EQ(ClickAt(a.x, a.y), 1);

  now_ += 1000;
  EXPECT_EQ(ClickAt(a.x, a.y), 0);
  now_ += 100;
  EXPECT_EQ(ClickAt(b.x, b.y), 0);  // another thumbnail: selected, no double
  EXPECT_EQ(mgr_->selected, 2);
  now_ += 100;
  EXPECT_EQ(ClickAt(b.x, b.y), 1);
  EXPECT_EQ(sound_.Count(sound_.sfx, "thumb"), 9);
}

TEST_F(SavesGridTest, MouseInViewPort) {
  EXPECT_EQ(mgr_->MouseInViewPort(), 0);  // before the first listing the grid has no size
  mgr_->Load("data");
  const struct {
    int x, y, inside;
  } cases[] = {{236, 300, 0}, {788, 300, 0}, {237, 151, 1}, {787, 613, 1},
               {500, 614, 0}, {500, 150, 0}, {500, 300, 1}};
  for (const auto& c : cases) {
    testsupport::PushMouseMove(c.x, c.y);
    EXPECT_EQ(mgr_->MouseInViewPort(), c.inside) << c.x << "," << c.y;
  }
}

TEST_F(SavesGridTest, DrawingIsClippedToTheGrid) {
  WriteSaves(6);
  mgr_->Load("data");
  mgr_->frame = LoadThumbFrame("blue");
  mgr_->selectedFrame = LoadThumbFrame("rozowy");
  const struct {
    int scroll;
    int x, y;
    int cell;  // cell whose thumbnail shows there, -1 for none
  } cases[] = {
      // Row 2 (from 654 down) lies below the clip, row 0 (down to 89) above it.
      {0, 300, 200, 0},   {0, 600, 450, 3},   {0, 300, 700, -1},  {252, 300, 200, 2},
      {252, 600, 450, 5}, {252, 300, 88, -1}, {126, 300, 126, 0}, {126, 300, 124, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scroll " << c.scroll << " at " << c.x << "," << c.y);
    plat::SetClsColor(0, 0, 0);
    plat::Cls();
    mgr_->DrawThumbs(c.scroll);
    if (c.cell < 0) {
      EXPECT_TRUE(PixelNear(c.x, c.y, {0, 0, 0}));
    } else {
      EXPECT_TRUE(PixelNear(c.x, c.y, ThumbColour(Number(*mgr_->saves[c.cell]))));
    }
  }
  // The clip is lifted afterwards.
  plat::DrawRect(10, 10, 4, 4);
  EXPECT_TRUE(PixelNear(11, 11, {255, 255, 255}));
}

TEST_F(SavesGridTest, OnlyTheSelectedFrameIsPinkAndSentGardensWearTheBadge) {
  WriteSaves(4);
  mgr_->Load("data");
  mgr_->frame = LoadThumbFrame("blue");
  mgr_->selectedFrame = LoadThumbFrame("rozowy");
  mgr_->onlineBadge = plat::LoadImage(bundleDir + "gfx/buttons/gwiazdka2.png", plat::kMasked);
  mgr_->saves[2]->online = 1;
  for (int selected : {0, 2}) {
    SCOPED_TRACE(selected);
    mgr_->selected = selected;
    plat::Cls();
    mgr_->DrawThumbs(0);
    for (int i = 0; i < 4; ++i) {
      const TSave& s = *mgr_->saves[i];
      // The middle of the frame's top edge.
      const testsupport::Rgba edge = ReadPixel(s.x + 128, s.y - 2);
      const bool pink = edge.r > 200 && edge.r > edge.b;
      const bool blue = edge.b > 180 && edge.b > edge.r + 60;
      EXPECT_EQ(pink, i + 1 == selected) << i;
      EXPECT_EQ(blue, i + 1 != selected) << i;
      // The badge's golden star sits in the thumbnail's bottom-right corner.
      const testsupport::Rgba star = ReadPixel(s.x + 226, s.y + 164);
      const bool gold = star.r > 200 && star.g > 140 && star.b < 100;
      EXPECT_EQ(gold, i == 2) << i;
    }
  }
}

TEST_F(SavesGridTest, NamesAreCentredUnderTheirThumbnails) {
  WriteGarden("data/save1.sav", "Rose");
  mgr_->Load("data");
  mgr_->font = plat::LoadFont(bundleDir + "gfx/fonts/comic.ttf", 18, true);
  plat::Cls();
  mgr_->DrawThumbs(0);
  // Lit pixels of the name row, 197 pixels below the thumbnail's top.
  int leftmost = 1024, rightmost = -1;
  for (int x = 236; x < 236 + 256; ++x) {
    for (int y = 150 + 199; y < 150 + 197 + 24; ++y) {
      if (ReadPixel(x, y).r > 200) {
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
    }
  }
  ASSERT_GE(rightmost, 0) << "no name drawn";
  EXPECT_NEAR((leftmost + rightmost) / 2.0, 236 + 128, 3);
}

}  // namespace
}  // namespace savestest
