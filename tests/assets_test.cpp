// The built resource folder holds every file the game loads, in the shapes
// the game cuts them into.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx.h"
#include "support/paths.h"

namespace {

namespace fs = std::filesystem;

// rel is appended as it stands, with no separator added, so every path below is written relative
// to the resource folder's root.
std::string Res(const std::string& rel) { return std::string(TestResourceDir()) + rel; }

struct PngInfo {
  bool ok = false;
  int w = 0, h = 0;
  bool alpha = false;
};

// Reads only the header: width, height and whether any transparency exists, from an alpha colour
// type or a tRNS chunk. A missing file or a decoding error gives ok false.
PngInfo ReadPng(const std::string& file) {
  PngInfo info;
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return info;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop pi = png_create_info_struct(png);
  // libpng jumps back here on any read error; the structures and the file are released and an
  // empty result is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &pi, nullptr);
    std::fclose(f);
    return PngInfo{};
  }
  png_init_io(png, f);
  png_read_info(png, pi);
  info.w = int(png_get_image_width(png, pi));
  info.h = int(png_get_image_height(png, pi));
  int type = png_get_color_type(png, pi);
  info.alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, pi, PNG_INFO_tRNS);
  info.ok = true;
  png_destroy_read_struct(&png, &pi, nullptr);
  std::fclose(f);
  return info;
}

struct JpegInfo {
  bool ok = false;
  int w = 0, h = 0;
};

// Reads only the header; ok is set only when jpeg_read_header reports JPEG_HEADER_OK.
JpegInfo ReadJpeg(const std::string& file) {
  JpegInfo info;
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return info;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
    info = {true, int(cinfo.image_width), int(cinfo.image_height)};
  }
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
  return info;
}

// Picture strips cut into cells by the menus, dialogs and buttons.
struct Strip {
  const char* path;
  int cells, cellW, cellH;
};

// A strip's width must be cells times cellW and its height cellH; for example the first entry must
// measure 3 × 137 = 411 by 110 pixels.
const Strip kStrips[] = {
    // palette heads and items: three cells each
    {"gfx/icons/fontanny.png", 3, 137, 110},
    {"gfx/icons/fontanna1.png", 3, 184, 144},
    {"gfx/icons/fontanna2.png", 3, 133, 125},
    {"gfx/icons/fontanna3.png", 3, 130, 120},
    {"gfx/icons/krasnale.png", 3, 121, 94},
    {"gfx/icons/krasnal1.png", 3, 62, 75},
    {"gfx/icons/krasnal2.png", 3, 65, 75},
    {"gfx/icons/krasnal3.png", 3, 68, 77},
    {"gfx/icons/krasnal4.png", 3, 79, 80},
    {"gfx/icons/balony1.png", 3, 101, 114},
    {"gfx/icons/balony2.png", 3, 99, 111},
    {"gfx/icons/krzaczki.png", 3, 87, 80},
    {"gfx/icons/krzaczek1.png", 3, 79, 111},
    {"gfx/icons/krzaczek2.png", 3, 81, 106},
    {"gfx/icons/krzaczek3.png", 3, 83, 94},
    {"gfx/icons/krzaczek4.png", 3, 78, 88},
    {"gfx/icons/krzaczek5.png", 3, 112, 100},
    {"gfx/icons/krzaczek6.png", 3, 82, 93},
    {"gfx/icons/krzaczek7.png", 3, 92, 93},
    {"gfx/icons/krzaczek8.png", 3, 108, 77},
    {"gfx/icons/krzaczek9.png", 3, 104, 104},
    {"gfx/icons/kupy.png", 3, 163, 153},
    {"gfx/icons/kupa1.png", 3, 120, 76},
    {"gfx/icons/kupa2.png", 3, 130, 96},
    {"gfx/icons/kupa3.png", 3, 121, 101},
    {"gfx/icons/kupa4.png", 3, 144, 137},
    {"gfx/icons/kamyczki.png", 3, 27, 56},
    {"gfx/icons/kwiatki.png", 3, 81, 81},
    {"gfx/icons/kwiatek1.png", 3, 74, 74},
    {"gfx/icons/kwiatek2.png", 3, 85, 83},
    {"gfx/icons/kwiatek3.png", 3, 85, 80},
    {"gfx/icons/kwiatek4.png", 3, 67, 72},
    {"gfx/icons/kwiatek5.png", 3, 63, 68},
    {"gfx/icons/kwiatek6.png", 3, 37, 46},
    {"gfx/icons/kwiatek7.png", 3, 46, 43},
    {"gfx/icons/kwiatek8.png", 3, 47, 49},
    {"gfx/icons/kwiatek9.png", 3, 36, 46},
    {"gfx/icons/kwiatek10.png", 3, 38, 50},
    {"gfx/icons/kwiatek6-7.png", 3, 97, 37},
    {"gfx/icons/kwiatek8-9-10.png", 3, 128, 69},
    {"gfx/icons/kwiaty.png", 3, 126, 123},
    {"gfx/icons/kwiat1.png", 3, 130, 102},
    {"gfx/icons/kwiat2.png", 3, 87, 80},
    {"gfx/icons/kwiat3.png", 3, 122, 135},
    {"gfx/icons/kwiat4.png", 3, 131, 97},
    {"gfx/icons/wozki.png", 3, 175, 114},
    {"gfx/icons/wozek1.png", 3, 166, 104},
    {"gfx/icons/wozek2.png", 3, 187, 156},
    {"gfx/icons/wozek3.png", 3, 162, 159},
    // garden menu
    {"gfx/buttons/cleanScreen.png", 2, 192, 45},
    {"gfx/buttons/backToMenu.png", 2, 197, 45},
    // question dialogs and the name boxes
    {"gfx/buttons/yes.png", 2, 91, 64},
    {"gfx/buttons/no.png", 2, 79, 64},
    {"gfx/buttons/cancelDuze.png", 2, 137, 64},
    {"gfx/buttons/ok.png", 2, 68, 64},
    // chooser, saves browser, previews, gallery
    {"gfx/buttons/next.png", 2, 140, 48},
    {"gfx/buttons/prev.png", 2, 134, 48},
    {"gfx/buttons/load.png", 2, 65, 47},
    {"gfx/buttons/cancelMale.png", 2, 100, 47},
    {"gfx/buttons/view.png", 2, 68, 47},
    {"gfx/buttons/up.png", 2, 76, 108},
    {"gfx/buttons/down.png", 2, 76, 106},
};

TEST(Assets, StripsHoldTheirCells) {
  for (const auto& s : kStrips) {
    SCOPED_TRACE(s.path);
    PngInfo p = ReadPng(Res(s.path));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.w, s.cells * s.cellW);
    EXPECT_EQ(p.h, s.cellH);
  }
}

// The palette's hit test reads the solid pixels of frame 1, while the player
// aims at what frame 0 shows: the highlight must be solid wherever the plain
// icon can be seen.
TEST(Assets, PaletteHighlightIsSolidWhereverTheIconShows) {
  for (const auto& s : kStrips) {
    // rfind with position 0 matches only at the start, so just the palette icons under gfx/icons/
    // are checked here.
    if (std::string(s.path).rfind("gfx/icons/", 0) != 0) continue;
    SCOPED_TRACE(s.path);
    // Cuts the strip into three frames of cellW by cellH, starting at frame 0.
    plat::ImageRef icon = plat::LoadAnimImage(Res(s.path), s.cellW, s.cellH, 0, 3);
    ASSERT_TRUE(icon);
    const plat::Pixmap& plain = icon->FramePixels(0);
    int uncovered = 0;
    for (int y = 0; y < s.cellH; ++y) {
      for (int x = 0; x < s.cellW; ++x) {
        // A plain-icon pixel with alpha of at least 32 counts as visible; each such pixel must be
        // solid in frame 1.
        if (plain.At(x, y)[3] < 32 || icon->Solid(1, x, y)) continue;
        // Only the first uncovered pixel is reported, to keep the output short; the total is still
        // compared with zero.
        if (++uncovered == 1) ADD_FAILURE() << "not solid at " << x << "," << y;
      }
    }
    EXPECT_EQ(uncovered, 0);
  }
}

// The game's other pictures; their sizes are free, their names are not.
std::vector<std::string> OtherPictures() {
  std::vector<std::string> v = {
      "gfx/loader/loading.png",
      "gfx/startscreen/background-p2.png",
      "gfx/startscreen/background-p1.jpg",
      "gfx/startscreen/niebo.jpg",
      "gfx/startscreen/podklad.png",
      "gfx/startscreen/floravia.png",
      "gfx/startscreen/chmurka1.png",
      "gfx/startscreen/chmurka2.png",
      "gfx/startscreen/chmurka3.png",
      "gfx/coursors/kursorMain.png",
      "gfx/coursors/kursor.png",
      "gfx/text/clear.png",
      "gfx/text/save.png",
      "gfx/buttons/szufla.png",
      "gfx/buttons/textButton.png",
      "gfx/buttons/vote.png",
      "gfx/buttons/send-to.png",
      "gfx/buttons/delete.png",
      "gfx/buttons/gwiazdka1.png",
      "gfx/buttons/gwiazdka2.png",
      "gfx/frames/drewno-pion.png",
      "gfx/frames/drewno-poziom.png",
      "gfx/logo/czerw z cieniem.png",
      "gfx/logo/luk.png",
      "gfx/logo/biala ramka.png",
      "gfx/logo/tagline.png",
      "gfx/options/sfx-volume.png",
      "gfx/options/music-volume.png",
      "gfx/options/full-screen.png",
      "gfx/options/ok.png",
      "gfx/options/plus.png",
      "gfx/options/minus.png",
      "gfx/options/zakres.png",
      "gfx/options/wskaznik.png",
      "gfx/options/on.png",
      "gfx/options/off.png",
      "gfx/options/slash.png",
      "gfx/credits/team leader.png",
      "gfx/credits/programming.png",
      "gfx/credits/graphics.png",
      "gfx/credits/music sfx.png",
      "gfx/credits/special t to.png",
  };
  // Adds person1.png to person5.png.
  for (int i = 1; i <= 5; ++i) v.push_back("gfx/credits/person" + std::to_string(i) + ".png");
  for (const char* l : {"k", "e", "l", "v", "o", "r", "a"})
    v.push_back(std::string("gfx/logo/") + l + ".png");
  // Eight border pieces for each of three frame sets give 24 files; the dialog's centre is added
  // separately.
  for (const char* p : {"lg", "gora", "pg", "prawo", "pd", "dol", "ld", "lewo"}) {
    v.push_back(std::string("gfx/frames/dialog-") + p + ".png");
    v.push_back(std::string("gfx/frames/thumb-blue-") + p + ".png");
    v.push_back(std::string("gfx/frames/thumb-rozowy-") + p + ".png");
  }
  v.push_back("gfx/frames/dialog-srodek.png");
  // Each start-screen button has a plain picture and a "2" picture, 14 files in all.
  for (const char* b :
       {"newgarden", "mygardens", "onlineGallery", "options", "moreGames", "credits", "exit"}) {
    v.push_back(std::string("gfx/startscreen/") + b + ".png");
    v.push_back(std::string("gfx/startscreen/") + b + "2.png");
  }
  return v;
}

// Matches a lower-case ".jpg" ending only, and needs at least one character before it.
bool IsJpeg(const std::string& p) { return p.size() > 4 && p.substr(p.size() - 4) == ".jpg"; }

TEST(Assets, EveryOtherPictureDecodes) {
  for (const auto& path : OtherPictures()) {
    SCOPED_TRACE(path);
    if (IsJpeg(path)) {
      EXPECT_TRUE(ReadJpeg(Res(path)).ok);
    } else {
      PngInfo p = ReadPng(Res(path));
      EXPECT_TRUE(p.ok);
      EXPECT_GT(p.w, 0);
      EXPECT_GT(p.h, 0);
    }
  }
}

// Two-frame strips cut in halves by the widget kit.
TEST(Assets, HalvedStripsHaveEvenWidth) {
  for (const char* path :
       {"gfx/buttons/szufla.png", "gfx/buttons/textButton.png", "gfx/buttons/vote.png"}) {
    SCOPED_TRACE(path);
    PngInfo p = ReadPng(Res(path));
    ASSERT_TRUE(p.ok);
    // An odd width could not be cut into two equal frames.
    EXPECT_EQ(p.w % 2, 0);
  }
}

// The dialog frame's offsets assume these piece sizes.
TEST(Assets, DialogFramePiecesFitTheFrameSteps) {
  struct Piece {
    const char* name;
    int w, h;
  };
  // Corners are 64 by 64; top and bottom pieces are 64 high, left and right pieces 64 wide, and
  // the centre is an 8-by-8 tile.
  const Piece pieces[] = {{"lg", 64, 64},   {"pg", 64, 64},    {"pd", 64, 64},
                          {"ld", 64, 64},   {"gora", 16, 64},  {"dol", 32, 64},
                          {"lewo", 64, 32}, {"prawo", 64, 16}, {"srodek", 8, 8}};
  for (const auto& p : pieces) {
    SCOPED_TRACE(p.name);
    PngInfo i = ReadPng(Res(std::string("gfx/frames/dialog-") + p.name + ".png"));
    ASSERT_TRUE(i.ok);
    EXPECT_EQ(i.w, p.w);
    EXPECT_EQ(i.h, p.h);
  }
}

const char* const kLayouts[] = {"wiocha", "plaza", "park", "hotdog", "plac", "market"};

// Each layout needs three 1024 × 768 grass pictures and a mask of the same size.
TEST(Assets, LayoutsHaveThreeGrassesAndAMaskOfTheScreensSize) {
  for (const char* l : kLayouts) {
    std::string dir = std::string("gfx/backgrounds/") + l;
    for (const char* g : {"/1.jpg", "/2.jpg", "/3.jpg"}) {
      SCOPED_TRACE(dir + g);
      JpegInfo j = ReadJpeg(Res(dir + g));
      ASSERT_TRUE(j.ok);
      EXPECT_EQ(j.w, 1024);
      EXPECT_EQ(j.h, 768);
    }
    SCOPED_TRACE(dir + "/mask.png");
    PngInfo m = ReadPng(Res(dir + "/mask.png"));
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.w, 1024);
    EXPECT_EQ(m.h, 768);
  }
}

// 61 brushes: path tiles have one picture, the others a shadow and a mask too.
struct BrushFiles {
  std::string path;
  bool pathTile;
};

std::vector<BrushFiles> Brushes() {
  std::vector<BrushFiles> v;
  // These 32 names are placed objects with a shadow and a collision mask each.
  for (const char* n :
       {"fontanna3", "fontanna1",    "fontanna2", "krasnal3", "krasnal1", "krasnal2",
        "krasnal4",  "balony1",      "balony2",   "drzewko6", "drzewko1", "drzewko22",
        "drzewko5",  "krzew czerw1", "krzew4",    "drzewko4", "drzewko3", "krzew3",
        "bukiet1",   "bukiet3",      "bukiet2",   "kwiat13",  "kwiat12",  "kwiat3",
        "kwiat1",    "kwiat4",       "kwiat9",    "kwiat8",   "krzew2",   "krzew1",
        "slonek",    "biale_kwiaty"})
    v.push_back({std::string("gfx/brushes/") + n, false});
  // Adds base1 to baseN as path tiles; for example, ring("kamyki", 9) adds kamyki1 to kamyki9.
  auto ring = [&](const char* base, int n) {
    for (int i = 1; i <= n; ++i)
      v.push_back({std::string("gfx/brushes/") + base + std::to_string(i), true});
  };
  ring("kamyki", 9);
  ring("jasnaDroga", 3);
  ring("ciemnaDroga", 3);
  ring("kamienista", 3);
  ring("kamyczek", 11);
  return v;
}

TEST(Assets, EveryBrushHasItsPictures) {
  auto all = Brushes();
  // 32 named brushes plus 9 + 3 + 3 + 3 + 11 path tiles make 61, so a changed list fails here
  // first.
  ASSERT_EQ(all.size(), 61u);
  for (const auto& b : all) {
    SCOPED_TRACE(b.path);
    PngInfo pic = ReadPng(Res(b.path + ".png"));
    ASSERT_TRUE(pic.ok);
    EXPECT_TRUE(pic.alpha);
    // Path tiles have no shadow or mask file, so only their picture is checked.
    if (b.pathTile) continue;
    PngInfo sh = ReadPng(Res(b.path + "-sh.png"));
    PngInfo col = ReadPng(Res(b.path + "-col.png"));
    EXPECT_TRUE(sh.ok);
    ASSERT_TRUE(col.ok);
    EXPECT_TRUE(col.alpha);
    // the mask is tested at the picture's corner, so it covers the same box
    EXPECT_EQ(col.w, pic.w);
    EXPECT_EQ(col.h, pic.h);
  }
}

// A path tile is its own collision mask, so its solid pixels must be the
// ground the player sees: one piece, solid through the middle (beds of
// ground, gravel or paving; the small stones are loose), and never the
// tile's whole box.
TEST(Assets, PathTilesAreSolidWhereTheirGroundShows) {
  for (const auto& b : Brushes()) {
    if (!b.pathTile) continue;
    SCOPED_TRACE(b.path);
    plat::ImageRef tile = plat::LoadImage(Res(b.path + ".png"));
    ASSERT_TRUE(tile);
    const int w = tile->Width(), h = tile->Height();
    // Solid corners would mean the tile's collision fills its whole box.
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
      EXPECT_FALSE(tile->Solid(0, x, y)) << "corner " << x << "," << y;
    // The small-stone tiles are loose pieces, so only their corners are checked.
    if (b.path.find("kamyczek") != std::string::npos) continue;
    int holes = 0;
    // Scans the middle half of the tile; for a 64-wide tile, x runs from 16 to 47.
    for (int y = h / 4; y < h - h / 4; ++y)
      for (int x = w / 4; x < w - w / 4; ++x)
        if (!tile->Solid(0, x, y) && ++holes == 1) ADD_FAILURE() << "clear at " << x << "," << y;
    // count the pieces of solid pixels (4-connected)
    std::vector<int> seen(static_cast<size_t>(w) * h, 0);
    int pieces = 0;
    // Flood fill with an explicit stack; a pixel is marked when pushed, so each is visited once
    // and each new unmarked solid pixel starts another piece.
    for (int i = 0; i < w * h; ++i) {
      if (seen[i] || !tile->Solid(0, i % w, i / w)) continue;
      ++pieces;
      std::vector<int> todo = {i};
      seen[i] = 1;
      while (!todo.empty()) {
        const int j = todo.back();
        todo.pop_back();
        const int x = j % w, y = j / w;
        for (auto [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const int k = ny * w + nx;
          if (!seen[k] && tile->Solid(0, nx, ny)) seen[k] = 1, todo.push_back(k);
        }
      }
    }
    // More than one piece means the ground is split into separate solid islands.
    EXPECT_EQ(pieces, 1);
  }
}

// Crowns and bushes are round: one that meets its picture's side or top is
// cut there along a straight line. Only the ground they stand on may touch.
TEST(Assets, CrownsStayInsideTheirPictures) {
  for (const auto& b : Brushes()) {
    const std::string name = b.path.substr(b.path.rfind('/') + 1);
    // Only trees, bushes and biale_kwiaty are checked; rfind with position 0 tests the name's
    // prefix.
    if (name.rfind("drzewko", 0) != 0 && name.rfind("krzew", 0) != 0 && name != "biale_kwiaty")
      continue;
    SCOPED_TRACE(name);
    plat::PixmapRef pic = plat::LoadPixmap(Res(b.path + ".png"));
    ASSERT_TRUE(pic);
    const int w = pic->width, h = pic->height;
    // A pixel with alpha of at least 16 counts as drawn.
    const auto seen = [&](int x, int y) { return pic->At(x, y)[3] >= 16 ? 1 : 0; };
    int left = 0, right = 0, top = 0;
    // Only the left and right columns and the top row are counted; the bottom row is left free.
    for (int y = 0; y < h; ++y) left += seen(0, y), right += seen(w - 1, y);
    for (int x = 0; x < w; ++x) top += seen(x, 0);
    EXPECT_EQ(left, 0) << "pixels on the left side";
    EXPECT_EQ(right, 0) << "pixels on the right side";
    EXPECT_EQ(top, 0) << "pixels on the top";
  }
}

// Pictures loaded without flags get no black-is-transparent treatment: their
// own alpha channel must carry the transparency.
TEST(Assets, PicturesLoadedWithoutFlagsCarryAlpha) {
  std::vector<std::string> paths = {"gfx/coursors/kursor.png"};
  // Adds the six layout masks to the cursor, seven files in all.
  for (const char* l : kLayouts) paths.push_back(std::string("gfx/backgrounds/") + l + "/mask.png");
  for (const auto& p : paths) {
    SCOPED_TRACE(p);
    PngInfo i = ReadPng(Res(p));
    ASSERT_TRUE(i.ok);
    EXPECT_TRUE(i.alpha);
  }
}

// Decodes the whole stream and succeeds only when reading ends cleanly, some audio came out and
// the length is at least minSeconds.
bool DecodesOgg(const std::string& file, double minSeconds) {
  OggVorbis_File vf;
  // ov_fopen returns non-zero when the file can't be opened or isn't Ogg Vorbis.
  if (ov_fopen(file.c_str(), &vf) != 0) return false;
  double secs = ov_time_total(&vf, -1);
  char buf[4096];
  int section = 0;
  long total = 0, got;
  while ((got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0) total += got;
  ov_clear(&vf);
  return got == 0 && total > 0 && secs >= minSeconds;
}

TEST(Assets, EffectsAndTracksDecode) {
  struct Sound {
    const char* path;
    double minSeconds;
  };
  // Effects need only a hundredth of a second; the three music tracks must each last at least a
  // minute.
  const Sound sounds[] = {
      {"sfx/droga.ogg", 0.01},     {"sfx/fontanna1.ogg", 0.01}, {"sfx/fontanna2.ogg", 0.01},
      {"sfx/fontanna3.ogg", 0.01}, {"sfx/krasnal.ogg", 0.01},   {"sfx/krzaczki.ogg", 0.01},
      {"sfx/krzew.ogg", 0.01},     {"sfx/kwiatki.ogg", 0.01},   {"sfx/przycisk.ogg", 0.01},
      {"sfx/thumb.ogg", 0.01},     {"sfx/trawa.ogg", 0.01},     {"sfx/usowanie.ogg", 0.01},
      {"sfx/music1.ogg", 60},      {"sfx/music2.ogg", 60},      {"sfx/music3.ogg", 60},
  };
  for (const auto& s : sounds) {
    SCOPED_TRACE(s.path);
    EXPECT_TRUE(DecodesOgg(Res(s.path), s.minSeconds));
  }
}

TEST(Assets, EveryPackHoldsDecodableOggFiles) {
  for (const char* pack : {"sfx/parki", "sfx/market", "sfx/plaza", "sfx/wioska", "sfx/plac"}) {
    SCOPED_TRACE(pack);
    int count = 0;
    // ASSERT ends the whole test at the first missing folder, so the packs after it go unchecked.
    ASSERT_TRUE(fs::is_directory(Res(pack)));
    for (const auto& e : fs::directory_iterator(Res(pack))) {
      // the pack loader takes lower-case ".ogg" files only
      if (e.path().extension() != ".ogg") continue;
      ++count;
      EXPECT_TRUE(DecodesOgg(e.path().string(), 0.01)) << e.path();
    }
    // A pack with no .ogg file would leave its sound list empty and play nothing.
    EXPECT_GE(count, 1);
  }
}

TEST(Assets, FontIsInstalledWithItsLicence) {
  // A font file of 10000 bytes or less fails, which catches an empty or cut-off file.
  EXPECT_GT(fs::file_size(Res("gfx/fonts/comic.ttf")), 10000u);
  EXPECT_TRUE(fs::exists(Res("gfx/fonts/comic-LICENSE.txt")));
}

}  // namespace
