// Drawing layer: pictures, drawing state, text, display reopening.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "support/screen.h"

namespace {

using testsupport::PixelNear;
using testsupport::Rgba;

// w x h pixels of one colour.
std::vector<std::uint8_t> Fill(int w, int h, Rgba c) {
  // Packs RGBA bytes row by row, four per pixel, so the vector holds w * h * 4 bytes.
  std::vector<std::uint8_t> px;
  for (int i = 0; i < w * h; ++i) {
    px.push_back(static_cast<std::uint8_t>(c.r));
    px.push_back(static_cast<std::uint8_t>(c.g));
    px.push_back(static_cast<std::uint8_t>(c.b));
    px.push_back(static_cast<std::uint8_t>(c.a));
  }
  return px;
}

void Put(std::vector<std::uint8_t>& px, int w, int x, int y, Rgba c) {
  // Pixel (x, y) starts at byte (y * w + x) * 4, worked out in size_t. For example, (3, 1) in a
  // 4-wide picture is byte 28.
  std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
  p[0] = static_cast<std::uint8_t>(c.r);
  p[1] = static_cast<std::uint8_t>(c.g);
  p[2] = static_cast<std::uint8_t>(c.b);
  p[3] = static_cast<std::uint8_t>(c.a);
}

std::string WriteTemp(const std::string& name, int w, int h, const std::vector<std::uint8_t>& px,
                      bool alpha) {
  // The directory is made once and shared by every call, so each picture needs its own name or it
  // overwrites an earlier one.
  static const std::string dir = testsupport::MakeTempDir();
  std::string path = dir + name;
  testsupport::WritePng(path, w, h, px, alpha);
  return path;
}

const Rgba kBlack{0, 0, 0};
const Rgba kWhite{255, 255, 255};
const Rgba kRed{255, 0, 0};
const Rgba kGreen{0, 255, 0};
const Rgba kBlue{0, 0, 255};
const Rgba kGrey{100, 100, 100};

class GfxTest : public testsupport::ScreenTest {};

// A 4x4 picture, left half black, right half red, with the given alpha.
struct MaskCase {
  const char* name;
  bool fileHasAlpha;
  int blackAlpha;  // alpha of the black pixels in the file
  unsigned flags;
  bool blackShows;  // the black half covers the grey background
};

// The left two columns are black and the rest red. (10, 10) lands in the black half and (13, 13)
// in the red half, over a grey background that tells transparent apart from black.
TEST_F(GfxTest, MaskedBlackIsTransparentOnlyWithoutAlphaChannel) {
  const MaskCase cases[] = {
      {"no alpha, masked", false, 255, plat::kMasked, false},
      {"no alpha, auto flags", false, 255, plat::kAutoImageFlags, false},
      {"no alpha, no flags", false, 255, plat::kNoImageFlags, true},
      {"alpha opaque black, masked", true, 255, plat::kMasked, true},
      {"alpha clear black, no flags", true, 0, plat::kNoImageFlags, false},
  };
  // Numbers the file names, since all cases share one temp directory.
  int n = 0;
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto px = Fill(4, 4, kRed);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 2; ++x) Put(px, 4, x, y, {0, 0, 0, c.blackAlpha});
    std::string path = WriteTemp("mask" + std::to_string(n++) + ".png", 4, 4, px, c.fileHasAlpha);
    plat::ImageRef img = plat::LoadImage(path, c.flags);
    ASSERT_TRUE(img);
    plat::SetClsColor(100, 100, 100);
    plat::Cls();
    plat::DrawImage(img, 10, 10);
    EXPECT_TRUE(PixelNear(10, 10, c.blackShows ? kBlack : kGrey));
    EXPECT_TRUE(PixelNear(13, 13, kRed));
    // Solid at a black pixel must agree with what the screen showed.
    EXPECT_EQ(img->Solid(0, 0, 0), c.blackShows);
  }
}

TEST_F(GfxTest, PngAlphaIsKeptAndBlended) {
  // Alpha 128 over blue gives about 255 * 128 / 255 = 128 red and 255 * 127 / 255 = 127 blue,
  // within a tolerance of 4.
  auto px = Fill(2, 2, {255, 0, 0, 128});
  plat::ImageRef img = plat::LoadImage(WriteTemp("half.png", 2, 2, px, true), 0);
  ASSERT_TRUE(img);
  plat::SetClsColor(0, 0, 255);
  plat::Cls();
  plat::DrawImage(img, 0, 0);
  EXPECT_TRUE(PixelNear(1, 1, {128, 0, 127}, 4));
}

TEST_F(GfxTest, AnimationCellsLeftToRightThenDown) {
  // A 2x2 sheet of 3x3 cells: red, green / blue, white.
  const Rgba colours[] = {kRed, kGreen, kBlue, kWhite};
  // Cell index is (y / 3) * 2 + x / 3. For example, pixel (4, 1) gives 0 * 2 + 1 = 1, green.
  std::vector<std::uint8_t> px(6 * 6 * 4);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) Put(px, 6, x, y, colours[(y / 3) * 2 + x / 3]);
  std::string path = WriteTemp("sheet.png", 6, 6, px, false);

  // Starts at cell 1 and takes 3 cells, so frames 0, 1 and 2 are green, blue and white, drawn 10
  // pixels apart.
  plat::ImageRef img = plat::LoadAnimImage(path, 3, 3, 1, 3, 0);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->Frames(), 3);
  EXPECT_EQ(img->Width(), 3);
  EXPECT_EQ(img->Height(), 3);
  for (int f = 0; f < 3; ++f) plat::DrawImage(img, 10.0f * f, 0, f);
  EXPECT_TRUE(PixelNear(1, 1, kGreen));
  EXPECT_TRUE(PixelNear(11, 1, kBlue));
  EXPECT_TRUE(PixelNear(21, 1, kWhite));

  // Frames out of range draw nothing.
  plat::Cls();
  // With 3 frames, only indices 0 to 2 are valid.
  plat::DrawImage(img, 0, 0, 3);
  plat::DrawImage(img, 0, 0, -1);
  EXPECT_TRUE(PixelNear(1, 1, kBlack));

  // Fewer cells than asked: no picture.
  EXPECT_FALSE(plat::LoadAnimImage(path, 3, 3, 0, 5, 0));
  EXPECT_FALSE(plat::LoadAnimImage(path, 3, 3, 2, 3, 0));
  EXPECT_FALSE(plat::LoadAnimImage(path, 4, 4, 0, 2, 0));
  EXPECT_TRUE(plat::LoadAnimImage(path, 3, 3, 0, 4, 0));
}

TEST_F(GfxTest, HandleLandsOnThePositionAndScaleWorksAroundIt) {
  // 4x4: top-left 2x2 red, rest green.
  auto px = Fill(4, 4, kGreen);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) Put(px, 4, x, y, kRed);
  plat::ImageRef img = plat::LoadImage(WriteTemp("quad.png", 4, 4, px, false), 0);
  ASSERT_TRUE(img);

  // A handle of (1, 1) shifts the top-left to (99, 99), so the red quarter covers 99..100.
  img->SetHandle(1, 1);
  plat::DrawImage(img, 100, 100);
  EXPECT_TRUE(PixelNear(99, 99, kRed));  // top-left corner at (99, 99)
  EXPECT_TRUE(PixelNear(102, 102, kGreen));
  EXPECT_TRUE(PixelNear(98, 98, kBlack));

  plat::Cls();
  // On a 4x4 picture the handle moves to (2, 2). At scale 2 the picture is 8x8 and starts at 200 -
  // 2 * 2 = 196, so red covers 196..199 and green covers 200..203.
  img->MidHandle();
  EXPECT_FLOAT_EQ(img->HandleX(), 2.0f);
  plat::SetScale(2, 2);
  plat::DrawImage(img, 200, 200);  // covers 196..203
  plat::SetScale(1, 1);
  EXPECT_TRUE(PixelNear(196, 196, kRed));
  EXPECT_TRUE(PixelNear(199, 199, kRed));
  EXPECT_TRUE(PixelNear(200, 200, kGreen));
  EXPECT_TRUE(PixelNear(203, 203, kGreen));
  EXPECT_TRUE(PixelNear(195, 195, kBlack));
  EXPECT_TRUE(PixelNear(204, 204, kBlack));
}

TEST_F(GfxTest, ReductionSamplesAsTheFlagsSay) {
  // Columns one pixel wide, red and white: a blend of neighbours shows as a
  // colour that is neither.
  std::vector<std::uint8_t> px(12 * 12 * 4);
  // Even columns are red and odd columns white.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) Put(px, 12, x, y, x % 2 ? kWhite : kRed);
  const std::string path = WriteTemp("stripes.png", 12, 12, px, false);
  const struct {
    const char* name;
    float scale;
    unsigned flags;
    bool mixed;
  } cases[] = {
      {"nearest at 0.75", 0.75f, plat::kNoImageFlags, false},
      {"linear at 0.75", 0.75f, plat::kFiltered, true},
      // At a third every surface pixel lands on a texel centre...
      {"linear at a third", 1 / 3.0f, plat::kFiltered, false},
      // ...but the reduced mip levels are already blended.
      {"mipmapped at a third", 1 / 3.0f, plat::kFiltered | plat::kMipmapped, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ImageRef img = plat::LoadImage(path, c.flags);
    ASSERT_TRUE(img);
    plat::Cls();
    plat::SetScale(c.scale, c.scale);
    plat::DrawImage(img, 0, 0);
    plat::SetScale(1, 1);
    bool mixed = false;
    // Checks row 1 across the reduced width except its last column. For example, 12 * 0.75 = 9
    // checks x = 0..7. Pure means exactly red or exactly white.
    for (int x = 0; x + 1 < static_cast<int>(12 * c.scale); ++x) {
      testsupport::Rgba p = testsupport::ReadPixel(x, 1);
      bool pure = p.r == 255 && (p.g == 0 || p.g == 255) && p.b == p.g;
      mixed = mixed || !pure;
    }
    EXPECT_EQ(mixed, c.mixed);
  }
}

TEST_F(GfxTest, TintAlphaAndBlend) {
  // Loaded with the default flags.
  plat::ImageRef img = plat::LoadImage(WriteTemp("white.png", 4, 4, Fill(4, 4, kWhite), false));
  ASSERT_TRUE(img);
  struct Case {
    const char* name;
    Rgba colour;
    float alpha;
    plat::Blend blend;
    // Per these cases, alpha above 1 draws as fully opaque, negative alpha draws nothing, and
    // Solid ignores alpha.
    Rgba expected;  // over a blue background
  } cases[] = {
      {"tint", {255, 128, 0}, 1.0f, plat::Blend::Alpha, {255, 128, 0}},
      {"half alpha", {255, 0, 0}, 0.5f, plat::Blend::Alpha, {128, 0, 127}},
      {"alpha above 1", {255, 0, 0}, 1.0000001f, plat::Blend::Alpha, {255, 0, 0}},
      {"alpha far above 1", {255, 0, 0}, 7.0f, plat::Blend::Alpha, {255, 0, 0}},
      {"negative alpha", {255, 0, 0}, -1.0f, plat::Blend::Alpha, {0, 0, 255}},
      {"solid ignores alpha", {255, 0, 0}, 0.25f, plat::Blend::Solid, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::SetClsColor(0, 0, 255);
    plat::Cls();
    plat::SetColor(c.colour.r, c.colour.g, c.colour.b);
    plat::SetAlpha(c.alpha);
    plat::SetBlend(c.blend);
    plat::DrawImage(img, 0, 0);
    // The rectangle is checked alongside the picture, so colour, alpha and blend must act on both
    // kinds of drawing.
    plat::DrawRect(10, 0, 4, 4);
    EXPECT_TRUE(PixelNear(1, 1, c.expected, 4));
    EXPECT_TRUE(PixelNear(11, 1, c.expected, 4));
  }
}

TEST_F(GfxTest, SolidBlendDrawsMaskedPixelsToo) {
  // Solid is a plain copy: the transparent black of a masked picture shows.
  auto px = Fill(2, 1, kRed);
  // Left pixel black, right pixel red; kMasked makes the black pixel transparent under the default
  // Alpha blend.
  Put(px, 2, 0, 0, kBlack);
  plat::ImageRef img = plat::LoadImage(WriteTemp("masked.png", 2, 1, px, false), plat::kMasked);
  plat::SetClsColor(0, 0, 255);
  plat::Cls();
  plat::DrawImage(img, 0, 0);
  EXPECT_TRUE(PixelNear(0, 0, kBlue));
  plat::SetBlend(plat::Blend::Solid);
  plat::DrawImage(img, 0, 0);
  EXPECT_TRUE(PixelNear(0, 0, kBlack));
}

TEST_F(GfxTest, RectanglesWithNegativeSizesExtendLeftAndUp) {
  plat::SetColor(255, 0, 0);
  plat::DrawRect(50, 50, -10, 5);  // 40..49 x 50..54
  EXPECT_TRUE(PixelNear(40, 50, kRed));
  EXPECT_TRUE(PixelNear(49, 54, kRed));
  EXPECT_TRUE(PixelNear(50, 50, kBlack));
  EXPECT_TRUE(PixelNear(39, 50, kBlack));
  plat::DrawRect(100, 100, 5, -5);  // 100..104 x 95..99
  EXPECT_TRUE(PixelNear(100, 95, kRed));
  EXPECT_TRUE(PixelNear(100, 100, kBlack));
  // A real width is not rounded: a bar 9.684 wide covers 9 pixels and part
  // of the tenth.
  plat::Cls();
  plat::SetColor(255, 255, 255);
  // 184 / 19 is about 9.684, so pixel 8 is fully covered and pixel 10 untouched; the partly
  // covered pixel 9 is not checked.
  plat::DrawRect(0, 0, 184.0f / 19, 2);
  EXPECT_TRUE(PixelNear(8, 0, kWhite));
  EXPECT_TRUE(PixelNear(10, 0, kBlack));
}

TEST_F(GfxTest, ViewportClipsDrawingAndClearing) {
  plat::SetClsColor(0, 0, 255);
  plat::Cls();
  // The viewport covers x 10..39 and y 20..59. Cls then fills only that area green, and the
  // rectangle is clipped to rows 20..29 of it, while outside stays blue.
  plat::SetViewport(10, 20, 30, 40);
  plat::SetClsColor(0, 255, 0);
  plat::Cls();
  plat::SetColor(255, 0, 0);
  plat::DrawRect(0, 0, 1024, 30);
  EXPECT_TRUE(PixelNear(10, 20, kRed));
  EXPECT_TRUE(PixelNear(39, 29, kRed));
  EXPECT_TRUE(PixelNear(39, 59, kGreen));
  EXPECT_TRUE(PixelNear(9, 25, kBlue));
  EXPECT_TRUE(PixelNear(40, 25, kBlue));
  EXPECT_TRUE(PixelNear(20, 19, kBlue));
  EXPECT_TRUE(PixelNear(20, 60, kBlue));
  // Resetting to the whole 1024x768 surface makes (0, 0) drawable again.
  plat::SetViewport(0, 0, 1024, 768);
  plat::DrawRect(0, 0, 5, 5);
  EXPECT_TRUE(PixelNear(0, 0, kRed));
}

TEST_F(GfxTest, NothingAndEmptyPicturesDrawNothing) {
  // An empty picture is 0x0 but still has one frame; drawing it, or drawing nothing, must leave
  // the pixel black.
  plat::ImageRef empty = plat::CreateEmptyImage();
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Width(), 0);
  EXPECT_EQ(empty->Height(), 0);
  EXPECT_EQ(empty->Frames(), 1);
  plat::DrawImage(empty, 0, 0);
  plat::DrawImage(nullptr, 0, 0);
  EXPECT_TRUE(PixelNear(0, 0, kBlack));
  EXPECT_FALSE(plat::LoadImage("/nonexistent/picture.png"));
  // A folder named like a picture (a saved garden's thumbnail, say) is none.
  const std::string folder = testsupport::MakeTempDir() + "thumb.png";
  // A directory with a .png name must be refused by the picture, pixmap and font loaders alike.
  ASSERT_TRUE(plat::CreateDirs(folder));
  EXPECT_FALSE(plat::LoadImage(folder));
  EXPECT_FALSE(plat::LoadPixmap(folder));
  EXPECT_FALSE(plat::LoadFont(folder, 14, true));
}

// Changes every part of the drawing state, then expects all of it back at its defaults once the
// display is opened again.
TEST_F(GfxTest, NewDisplayStartsWithFreshDrawingState) {
  plat::SetColor(1, 2, 3);
  plat::SetAlpha(0.5f);
  plat::SetClsColor(4, 5, 6);
  plat::SetScale(2, 3);
  plat::SetBlend(plat::Blend::Solid);
  plat::SetViewport(1, 1, 2, 2);
  plat::SetFont(plat::LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 30, true));
  // ScreenTest's TearDown closes; reopen here as the game does.
  plat::DisplayHandle h = plat::OpenDisplay(1024, 768, 0, 60);
  ASSERT_NE(h, 0);
  int r, g, b;
  plat::GetColor(r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 255, 255}));
  plat::GetClsColor(r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 0, 0}));
  EXPECT_FLOAT_EQ(plat::GetAlpha(), 1.0f);
  float sx, sy;
  plat::GetScale(sx, sy);
  EXPECT_FLOAT_EQ(sx, 1.0f);
  EXPECT_FLOAT_EQ(sy, 1.0f);
  EXPECT_EQ(plat::GetBlend(), plat::Blend::Alpha);
  EXPECT_FALSE(plat::GetFont());
  plat::SetColor(255, 0, 0);
  plat::DrawRect(1000, 700, 10, 10);  // viewport is the whole surface again
  EXPECT_TRUE(PixelNear(1005, 705, kRed));
  plat::CloseDisplay(h);
}

// A plain TEST with no fixture, so no display is open. The picture and font loaded first must
// still draw after each of three openings.
TEST(GfxDisplay, PicturesLoadedBeforeAndKeptAcrossReopeningDraw) {
  // Loaded with no display at all.
  ASSERT_FALSE(plat::DisplayOpen());
  plat::ImageRef img = plat::LoadImage(WriteTemp("early.png", 2, 2, Fill(2, 2, kRed), false));
  plat::FontRef font = plat::LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20, true);
  ASSERT_TRUE(img);
  ASSERT_TRUE(font);
  for (int opening = 0; opening < 3; ++opening) {
    SCOPED_TRACE(opening);
    plat::DisplayHandle h = plat::OpenDisplay(1024, 768, 0, 60);
    ASSERT_NE(h, 0);
    plat::Cls();
    plat::DrawImage(img, 5, 5);
    EXPECT_TRUE(PixelNear(5, 5, kRed));
    plat::SetFont(font);
    plat::DrawText("MMMM", 100, 100);
    // Ink shows as red above 128 anywhere in the text's box, drawn in the fresh display's default
    // colour.
    bool inked = false;
    for (int x = 100; x < 100 + plat::TextWidth("MMMM") && !inked; ++x)
      for (int y = 100; y < 100 + plat::TextHeight() && !inked; ++y)
        inked = testsupport::ReadPixel(x, y).r > 128;
    EXPECT_TRUE(inked);
    plat::Flip();
    plat::CloseDisplay(h);
    EXPECT_FALSE(plat::DisplayOpen());
  }
}

TEST(GfxDisplay, ListsSixteenAndEightBitProbeModes) {
  auto modes = plat::ListDisplayModes();
  bool m16 = false, m8 = false;
  for (const auto& m : modes) {
    if (m.width == 800 && m.height == 600 && m.depth == 16) m16 = true;
    if (m.width == 800 && m.height == 600 && m.depth == 8) m8 = true;
  }
  // The offscreen driver's desktop is 1024x768.
  EXPECT_TRUE(m16);
  EXPECT_TRUE(m8);
}

TEST_F(GfxTest, FlipWaitsForTheNextSixtiethRatherThanRacing) {
  // Lower bounds only. The pacer keeps its schedule after a late frame, so
  // the first frame may be due at once and only the next ones are sure to
  // come a period apart: timed from before the first, 13 frames span at
  // least 11 periods, however busy the machine (less 2 ms: a truncated
  // sleep wakes early, and the clock counts whole milliseconds).
  const struct {
    bool vsync;
    Uint64 minMs;  // for 13 frames
  } cases[] = {{false, 11 * 1000 / 60 - 2}, {true, 11 * 1000 / 120 - 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vsync);
    Uint64 start = SDL_GetTicks64();
    for (int i = 0; i < 13; ++i) plat::Flip(c.vsync);
    EXPECT_GE(SDL_GetTicks64() - start, c.minMs);
  }
}

TEST_F(GfxTest, GrabbedFrameIsInLogicalPixelsAndOpaque) {
  plat::SetColor(0, 255, 0);
  plat::SetAlpha(0.5f);
  // Half-alpha green over black covers x 1020..1023 and y 760..767. The 8x4 grab at (1020, 764)
  // has columns 0..3 on the rectangle and columns 4..7 past the surface's right edge.
  plat::DrawRect(1020, 760, 4, 8);
  plat::SetAlpha(1);
  plat::PixmapRef pm = plat::GrabPixmap(1020, 764, 8, 4);
  ASSERT_TRUE(pm);
  EXPECT_EQ(pm->width, 8);
  EXPECT_EQ(pm->height, 4);
  EXPECT_NEAR(pm->At(0, 0)[1], 128, 3);
  // Alpha reads 255 although the rectangle was drawn at half alpha.
  EXPECT_EQ(pm->At(0, 0)[3], 255);
  EXPECT_EQ(pm->At(3, 3)[1], pm->At(0, 0)[1]);
  EXPECT_EQ(pm->At(4, 0)[1], 0);  // off the surface
}

// Text -------------------------------------------------------------------

TEST_F(GfxTest, TextIsMeasuredAndDrawnFromItsTopLeft) {
  EXPECT_EQ(plat::TextWidth(""), 0);
  EXPECT_GT(plat::TextHeight(), 10);
  EXPECT_LT(plat::TextWidth("iiii"), plat::TextWidth("WWWW"));
  // Widths add up with no adjustment between this pair of glyphs.
  EXPECT_EQ(plat::TextWidth("AB"), plat::TextWidth("A") + plat::TextWidth("B"));
  // Latin-1: one byte, one glyph.
  EXPECT_GT(plat::TextWidth("\xE9"), 0);
  EXPECT_EQ(plat::TextWidth("\xE9"), plat::TextWidth("e"));

  plat::SetColor(255, 0, 0);
  const std::string text = "Floravia";
  plat::DrawText(text, 200, 300);
  int w = plat::TextWidth(text), h = plat::TextHeight();
  // Finds the box of pixels with red above 60 in the 200x100 grab at (150, 250). It must start
  // within 3 pixels of x = 200, its top must lie within h / 3 of y = 300, and it must end inside
  // the measured width and height.
  int minX = 9999, minY = 9999, maxX = -1, maxY = -1;
  plat::PixmapRef pm = plat::GrabPixmap(150, 250, 200, 100);
  ASSERT_TRUE(pm);
  for (int y = 0; y < pm->height; ++y)
    for (int x = 0; x < pm->width; ++x)
      if (pm->At(x, y)[0] > 60) {
        EXPECT_EQ(pm->At(x, y)[1], 0);  // in the tint
        minX = std::min(minX, x + 150);
        maxX = std::max(maxX, x + 150);
        minY = std::min(minY, y + 250);
        maxY = std::max(maxY, y + 250);
      }
  EXPECT_GE(minX, 200);
  EXPECT_LE(minX, 203);
  EXPECT_LT(maxX, 200 + w);
  EXPECT_GE(minY, 300);
  EXPECT_LE(minY, 300 + h / 3);
  EXPECT_LT(maxY, 300 + h);
}

TEST_F(GfxTest, FontsAreSizedAndSmoothOrSharp) {
  const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // All four fonts come from one file; only the size and smoothing differ.
  plat::FontRef small = plat::LoadFont(path, 14, true);
  plat::FontRef big = plat::LoadFont(path, 60, true);
  plat::FontRef sharp = plat::LoadFont(path, 30, false);
  plat::FontRef smooth = plat::LoadFont(path, 30, true);
  ASSERT_TRUE(small && big && sharp && smooth);
  EXPECT_FALSE(plat::LoadFont("/nonexistent.ttf", 14, true));
  EXPECT_FALSE(plat::LoadFont(WriteTemp("notafont.png", 1, 1, Fill(1, 1, kRed), false), 14, true));

  plat::SetFont(small);
  int ws = plat::TextWidth("Garden"), hs = plat::TextHeight();
  plat::SetFont(big);
  int wb = plat::TextWidth("Garden"), hb = plat::TextHeight();
  // A size ratio of 60 to 14 must give more than three times the width.
  EXPECT_GT(wb, ws * 3);
  EXPECT_GE(hs, 14);
  EXPECT_GE(hb, 60);
  EXPECT_LT(hb, 80);
  EXPECT_EQ(plat::GetFont(), big);

  // Anti-aliased text has in-between greys; sharp text only ink or paper.
  auto greys = [](const plat::FontRef& f) {
    plat::Cls();
    plat::SetFont(f);
    plat::DrawText("Sow", 0, 0);
    plat::PixmapRef pm = plat::GrabPixmap(0, 0, plat::TextWidth("Sow"), plat::TextHeight());
    int n = 0;
    for (int y = 0; y < pm->height; ++y)
      for (int x = 0; x < pm->width; ++x) n += pm->At(x, y)[0] > 30 && pm->At(x, y)[0] < 225;
    return n;
  };
  EXPECT_EQ(greys(sharp), 0);
  EXPECT_GT(greys(smooth), 10);

  plat::SetFont(nullptr);  // back to the default font
  // The default font must be as tall as the size-14 font.
  EXPECT_EQ(plat::TextHeight(), hs);
}

}  // namespace

namespace {

// The scale is min(1280 / 1024, 1024 / 768) = 1.25, and 768 * 1.25 = 960 leaves (1024 - 960) / 2 =
// 32 rows above and below.
TEST(GfxDisplay, LargerDrawableShowsTheSurfaceScaledWithBars) {
  // 1280x1024 holds the surface at 1.25: 1280x960 with bars of 32 above and below.
  plat::DisplayHandle h = plat::OpenDisplay(1280, 1024, 0, 60);
  ASSERT_NE(h, 0);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &dw, &dh);
  ASSERT_EQ(dw, 1280);
  ASSERT_EQ(dh, 1024);
  plat::SetColor(255, 0, 0);
  // Covers 1014..1023 by 758..767, the bottom-right corner of the logical surface.
  plat::DrawRect(1014, 758, 10, 10);
  // Grabs stay in logical pixels.
  EXPECT_TRUE(PixelNear(1023, 767, kRed));
  EXPECT_TRUE(PixelNear(1013, 757, kBlack));
  plat::PixmapRef pm = plat::GrabPixmap(0, 0, 1024, 768);
  ASSERT_TRUE(pm);
  EXPECT_EQ(pm->width, 1024);

  // Pushes a raw motion event in window pixels and pumps input, so MouseX and MouseY must map it
  // back to logical pixels.
  auto move = [](int wx, int wy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = wx;
    e.motion.y = wy;
    SDL_PushEvent(&e);
    plat::RequestInputPump();
  };
  // (640 - 0) / 1.25 = 512 and (512 - 32) / 1.25 = 384.
  move(640, 512);  // the centre
  EXPECT_EQ(plat::MouseX(), 512);
  EXPECT_EQ(plat::MouseY(), 384);
  // 1279 / 1.25 = 1023.2 drops to 1023, and y = 10 lies above the picture (10 - 32 < 0), so it
  // reads as 0.
  move(1279, 10);  // over the top bar
  EXPECT_EQ(plat::MouseX(), 1023);
  EXPECT_EQ(plat::MouseY(), 0);
  testsupport::PushMouseMove(100, 700);  // the helper maps back
  EXPECT_EQ(plat::MouseX(), 100);
  EXPECT_EQ(plat::MouseY(), 700);
  // After Flip the colour is still red and drawing still reaches (0, 0).
  plat::Flip();
  plat::DrawRect(0, 0, 1, 1);
  EXPECT_TRUE(PixelNear(0, 0, kRed));
  plat::CloseDisplay(h);
}

}  // namespace
