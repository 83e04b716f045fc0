// Saving and loading garden files and thumbnails.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/current_garden.h"
#include "garden/garden_text.h"
#include "garden_fixture.h"
#include "platform/files.h"
#include "saves/save.h"

namespace gardentest {
namespace {

class GardenFileTest : public GardenTest {
 protected:
  // Every relative path is joined under myDocsFolder with one "/".
  std::string Docs(const std::string& rel) const { return myDocsFolder + "/" + rel; }
  std::string Read(const std::string& rel) const {
    // "<missing>" differs from any expected file text, empty text included, so a missing file
    // fails the comparison instead of matching "".
    return plat::ReadWholeFile(Docs(rel)).value_or("<missing>");
  }
  void Write(const std::string& rel, const std::string& text) {
    ASSERT_TRUE(plat::WriteWholeFile(Docs(rel), text));
  }
  // With defaulted equality, whole vectors of placements can be compared in one check.
  struct Placed {
    int id, cx, cy;
    bool operator==(const Placed&) const = default;
  };
  std::vector<Placed> Objects() const {
    std::vector<Placed> v;
    // The objects are listed in the garden's own order, which after a load is depth order.
    for (const TObject& o : garden->objects) v.push_back({o.brush->id, o.CentreX(), o.CentreY()});
    return v;
  }
};

// Numbering starts at 1, and the first N with no "saveN.sav" entry is taken; a folder of that name
// also blocks it. Other extensions, or ".SAV" in capitals, leave the number free: with save1, 2
// and 4 taken the new garden is save3. An empty path asks SaveObjects to pick the number, and the
// save writes a .sav and a .png but no .ol.
TEST_F(GardenFileTest, NewGardensTakeTheFirstFreeNumber) {
  struct Case {
    std::vector<std::string> files, folders;
    std::string expected;
  } cases[] = {
      {{}, {}, "data/save1"},
      {{"save1.sav", "save2.sav", "save4.sav"}, {}, "data/save3"},
      {{"save1.sav", "save2.sav"}, {"save3.sav"}, "data/save4"},
      {{"save1.png", "save1.ol", "save1.SAV"}, {}, "data/save1"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh documents folder, so files from one case don't take numbers in the
    // next.
    const std::string docs = NoSlash(testsupport::MakeTempDir());
    myDocsFolder = docs;
    plat::CreateDirs(docs + "/data");
    for (const auto& f : c.files) Write("data/" + f, "x\r\n");
    for (const auto& d : c.folders) plat::CreateDirs(docs + "/data/" + d);
    garden->SaveObjects("g", "");
    EXPECT_EQ(plat::FileType(Docs(c.expected + ".sav")), plat::kFileRegular) << c.expected;
    EXPECT_EQ(plat::FileType(Docs(c.expected + ".png")), plat::kFileRegular) << c.expected;
    EXPECT_EQ(plat::FileType(Docs(c.expected + ".ol")), plat::kFileNone);
  }
}

TEST_F(GardenFileTest, AnEmptyGardenIsThreeCrLfLines) {
  // SetGrass(2, 0) leaves grass index 2, and the file's third line shows it.
  bgManager->SetGrass(2, 0);
  garden->SaveObjects("My garden", "data/mine");
  // An empty garden is the name, the layout path and the grass index, each ended by CR LF, with no
  // object lines.
  EXPECT_EQ(Read("data/mine.sav"), "My garden\r\ngfx/backgrounds/park\r\n2\r\n");
}

TEST_F(GardenFileTest, SavingDropsTheOnlineMarker) {
  Write("data/sent.ol", "");
  garden->SaveObjects("Sent", "data/sent");
  EXPECT_EQ(plat::FileType(Docs("data/sent.ol")), plat::kFileNone);
}

TEST_F(GardenFileTest, SaveAndLoadKeepOrderAndPositions) {
  // The lines are saved in depth order, not placement order. Path tiles come first, keeping their
  // placement order (1001 before 1000). The rest follow by how low they reach, from the flower at
  // y -9 down to the fountain at 100000. The small bush ends on the same row as the bush and stays
  // after it because it was added later.
  Place(kTile2, 900, 700);
  Place(kTile1, -40, 30);
  Place(kBush, 200, 300);       // odd size 101x61
  Place(kSmallBush, 211, 311);  // same bottom edge as the bush, added later
  Place(kFigure, 1100, 900);    // off screen
  Place(kFlower, -15, -9);
  Place(kFountainA, 500, 100000);
  const std::vector<Placed> before = Objects();
  garden->SaveObjects("Round trip", "data/trip");
  EXPECT_EQ(Read("data/trip.sav"),
            "Round trip\r\ngfx/backgrounds/park\r\n0\r\n"
            "1001?900?700\r\n1000?-40?30\r\n21?-15?-9\r\n8?200?300\r\n"
            "9?211?311\r\n1?1100?900\r\n5?500?100000\r\n");

  garden->RemoveObjects(1);
  // A brush is selected first so the check below shows that loading clears the palette's current
  // brush.
  palette->selectBrush(kFlower);
  garden->LoadObjects("data/trip.sav");
  EXPECT_EQ(Objects(), before);
  // The load sets the saves manager's path and name from the file.
  EXPECT_EQ(palette->current, nullptr);
  EXPECT_EQ(savesMgr->currentPath, "data/trip.sav");
  EXPECT_EQ(savesMgr->currentName, "Round trip");
}

TEST_F(GardenFileTest, LoadingPlaysNothingAndSwitchesEffectsBackOn) {
  Write("data/a.sav", "A\r\ngfx/backgrounds/park\r\n1\r\n21?300?300\r\n8?500?500\r\n");
  garden->LoadObjects("data/a.sav");
  // Each object loaded plays its sound with the flag 0; afterwards effects are on again, and the
  // grass index comes from the header's 1.
  ASSERT_EQ(sound_->played.size(), 2u);
  for (const auto& [name, on] : sound_->played) {
    EXPECT_EQ(on, 0) << name;
  }
  EXPECT_EQ(sound_->effectsEnabled, 1);
  EXPECT_EQ(bgManager->grassIndex, 1);
}

// Fields are split at '?' and each is read like PageCountOf, with saturation. Missing coordinates
// are 0, and id 0 or an unknown id drops the line. Lines may end in CR LF, LF, nothing or a NUL.
// In "  +21? -5x?\t7?9" the id is 21, -5 stops at the x, the tab before 7 is skipped, and the
// fourth field is ignored.
TEST_F(GardenFileTest, ObjectLinesAreReadLeniently) {
  struct Case {
    const char* name;
    std::string body;  // after the three header lines
    std::vector<Placed> objects;
  } cases[] = {
      {"crlf", "8?10?20\r\n21?300?410\r\n", {{8, 10, 20}, {21, 300, 410}}},
      {"lf only", "8?10?20\n21?300?410\n", {{8, 10, 20}, {21, 300, 410}}},
      {"no trailing line end", "21?300?410", {{21, 300, 410}}},
      {"one coordinate", "21?300\r\n", {{21, 300, 0}}},
      {"id alone", "21\r\n", {{21, 0, 0}}},
      {"id 0", "0?300?410\r\n", {}},
      {"empty lines", "\r\n\r\n21?1?2\r\n\r\n", {{21, 1, 2}}},
      {"unknown id", "4242?1?2\r\n-8?1?2\r\n21?5?6\r\n", {{21, 5, 6}}},
      {"blanks, signs, junk", "  +21? -5x?\t7?9\r\n", {{21, -5, 7}}},
      {"no digits", "abc?1?2\r\n21?x?y\r\n", {{21, 0, 0}}},
      {"nul ends a line", std::string("21?1?2\0junk\n8?3?4\n", 19), {{21, 1, 2}, {8, 3, 4}}},
      {"saturated",
       "21?99999999999999999999?-99999999999999999999\r\n",
       {{21, INT_MAX, INT_MIN + 10}}},
      {"out of depth order",
       "8?10?500\r\n1000?0?0\r\n8?10?100\r\n",
       {{1000, 0, 0}, {8, 10, 100}, {8, 10, 500}}},
  };
  // All cases load into the same garden, so an exact match also shows each load replaced the
  // previous case's objects.
  for (const Case& c : cases) {
    Write("data/t.sav", "T\r\ngfx/backgrounds/park\r\n0\r\n" + c.body);
    garden->LoadObjects("data/t.sav");
    EXPECT_EQ(Objects(), c.objects) << c.name;
  }
  // No malformed line shows the player a message.
  EXPECT_TRUE(messages_.empty());
}

// A file from anywhere opens with at most the objects the editor draws at
// full speed, in time and memory that don't grow with the file.
TEST_F(GardenFileTest, AFileOfAnySizeLoadsWithinItsBound) {
  const std::string head = "Big\r\ngfx/backgrounds/park\r\n0\r\n";
  std::string atBound;
  // Exactly kGardenFileMaxObjects flower lines fill the bound; one bush line past it is dropped.
  for (std::size_t i = 0; i < kGardenFileMaxObjects; ++i) atBound += "21?100?100\r\n";
  // The read stops inside the last line: "8?300?410" would read as 8?30?0.
  const std::string object = "21?1?2\r\n";
  // The padding lengthens the name line so that kGardenFileReadBytes - 4 bytes come before the
  // last line. The read then keeps only "8?30" of it, and that partial line places no bush.
  const std::string cut = std::string(kGardenFileReadBytes - head.size() - object.size() - 4, 'p') +
                          head + object + "8?300?410\r\n";
  struct Case {
    const char* name;
    std::string text;
    std::size_t sparseTo;  // a hole up to this size after the text
    std::size_t flowers;
    std::size_t bushes;
  } cases[] = {
      {"at the bound", head + atBound, 0, kGardenFileMaxObjects, 0},
      {"past it", head + atBound + "8?300?410\r\n", 0, kGardenFileMaxObjects, 0},
      {"4.2 million one-character lines",
       head +
           [] {
             std::string lines;
             for (int i = 0; i < 4200000; ++i) lines += "8\n";
             return lines;
           }(),
       0, 0, kGardenFileMaxObjects},
      {"a line cut where the read stops", cut, 0, 1, 0},
      // NUL bytes: empty lines of no object.
      {"2 GB", head + object, std::size_t{2} << 30, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("data/big.sav", c.text);
    // resize_file extends the file with zero bytes to 2 GB, so the load reads through a file far
    // larger than its bound.
    if (c.sparseTo) std::filesystem::resize_file(Docs("data/big.sav"), c.sparseTo);
    garden->LoadObjects("data/big.sav");
    std::size_t flowers = 0, bushes = 0;
    for (const TObject& o : garden->objects) {
      flowers += o.brush->id == kFlower;
      bushes += o.brush->id == kBush;
    }
    EXPECT_EQ(flowers, c.flowers);
    EXPECT_EQ(bushes, c.bushes);
    // The expected name is everything before the first CR, padding included.
    const std::string name = c.text.substr(0, c.text.find('\r'));
    EXPECT_EQ(currentGarden->currentName, name);
    // The saves browser's entry for the file reads the same name as the editor.
    EXPECT_EQ(TSave::Add("data/big.sav", 0, 0)->name, name);
  }
  // The big file is removed so later tests don't carry 2 GB of data.
  plat::DeleteFile(Docs("data/big.sav"));
}

// Ties in the depth order keep the file's order however the lines come.
TEST_F(GardenFileTest, EqualDepthsKeepTheirFileOrder) {
  // The 101x61 bush centred at y 300 and the 40x40 one at y 311 both end
  // at 331; path tiles all compare equal.
  Write("data/t.sav",
        "T\r\ngfx/backgrounds/park\r\n0\r\n"
        "9?50?311\r\n21?5?5\r\n8?200?300\r\n1002?7?7\r\n9?60?311\r\n1000?9?9\r\n"
        "8?100?300\r\n");
  garden->LoadObjects("data/t.sav");
  // Tiles come first in file order (1002 before 1000), then the flower. The four bushes all end at
  // 331 and so keep their file order: 50, 200, 60, 100.
  EXPECT_EQ(Objects(), (std::vector<Placed>{{1002, 7, 7},
                                            {1000, 9, 9},
                                            {21, 5, 5},
                                            {9, 50, 311},
                                            {8, 200, 300},
                                            {9, 60, 311},
                                            {8, 100, 300}}));
}

// A damaged install: a brush without its shadow, its mask or any picture.
TEST_F(GardenFileTest, ObjectsOfIncompleteBrushesSurviveLoadAndSave) {
  // noShadow gets a picture and a "-col" file, and noMask a picture and a "-sh" file. The case
  // names say these are the shadow-less and mask-less brushes.
  const std::string base = bundleDir + "gfx/brushes/";
  testsupport::WritePng(base + "noShadow.png", 20, 20, Filled(20, 20, {9, 9, 9, 255}));
  testsupport::WritePng(base + "noShadow-col.png", 20, 20, Filled(20, 20, {9, 9, 9, 255}));
  testsupport::WritePng(base + "noMask.png", 20, 20, Filled(20, 20, {9, 9, 9, 255}));
  testsupport::WritePng(base + "noMask-sh.png", 20, 20, Filled(20, 20, {9, 9, 9, 255}));
  palette->addBrush("gfx/brushes/noShadow", 13, Plant, 0, 0);
  palette->addBrush("gfx/brushes/noMask", 14, Plant, 0, 0);
  const std::string file =
      "Damaged\r\ngfx/backgrounds/park\r\n0\r\n"
      "21?10?10\r\n10?300?300\r\n13?400?400\r\n14?500?500\r\n";
  Write("data/d.sav", file);
  // Every object keeps its id and place, including those of these brushes and id 10.
  garden->LoadObjects("data/d.sav");
  EXPECT_EQ(Objects(),
            (std::vector<Placed>{{21, 10, 10}, {10, 300, 300}, {13, 400, 400}, {14, 500, 500}}));
  // Drawing must get through these objects. The save after it must then write the file back byte
  // for byte.
  garden->DrawObjects();
  garden->SaveObjects("Damaged", "data/d");
  EXPECT_EQ(Read("data/d.sav"), file);
}

TEST_F(GardenFileTest, DamagedHeadersKeepTheGameRunning) {
  // A layout without pictures is registered, then park is loaded as current, so a failed switch
  // would show as a missing image.
  bgManager->AddBackground("gfx/backgrounds/plac");  // current, no pictures
  bgManager->LoadBackground("gfx/backgrounds/park");
  bgManager->SetGrass(2, 0);
  struct Case {
    const char* name;
    std::string text;
    std::string layout;
    int grass;
  } cases[] = {
      {"grass too big", "N\r\ngfx/backgrounds/park\r\n7\r\n", "gfx/backgrounds/park", 0},
      {"grass negative", "N\r\ngfx/backgrounds/park\r\n-1\r\n", "gfx/backgrounds/park", 0},
      {"grass huge", "N\r\ngfx/backgrounds/park\r\n99999999999\r\n", "gfx/backgrounds/park", 0},
      {"unknown layout keeps the current", "N\r\ngfx/backgrounds/moon\r\n1\r\n",
       "gfx/backgrounds/park", 1},
      {"header only, no line ends", "N", "gfx/backgrounds/park", 0},
  };
  // A grass index outside the layout's range (7, -1, or a value past int) becomes 0. An unknown
  // layout keeps the current one but still takes the grass index. A header of only "N" with no
  // line ends still sets the name.
  for (const Case& c : cases) {
    Write("data/h.sav", c.text);
    garden->LoadObjects("data/h.sav");
    EXPECT_EQ(bgManager->current->path, c.layout) << c.name;
    EXPECT_EQ(bgManager->grassIndex, c.grass) << c.name;
    // A picture is loaded in every case.
    EXPECT_NE(bgManager->image, nullptr) << c.name;
    EXPECT_EQ(savesMgr->currentName, "N");
  }
  EXPECT_TRUE(messages_.empty());

  // A file that can't be opened reads as an empty one.
  Place(kBush, 300, 300);
  // A file that can't be opened clears the objects and name and sets grass to 0, but still becomes
  // the current path.
  garden->LoadObjects("data/none.sav");
  EXPECT_TRUE(garden->objects.empty());
  EXPECT_EQ(savesMgr->currentName, "");
  EXPECT_EQ(savesMgr->currentPath, "data/none.sav");
  EXPECT_EQ(bgManager->grassIndex, 0);
}

TEST_F(GardenFileTest, ThumbnailIsAnOpaqueQuarterSizedPng) {
  // The bush's centre (512, 384) maps to (128, 96), a quarter of each side.
  Place(kBush, 512, 384);
  garden->SaveObjects("Thumb", "data/th");
  const std::string bytes = Read("data/th.png");
  ASSERT_GE(bytes.size(), 8u);
  // Bytes 1 to 3 of a PNG signature are the letters "PNG".
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  plat::PixmapRef pm = plat::LoadPixmap(Docs("data/th.png"));
  ASSERT_NE(pm, nullptr);
  EXPECT_EQ(pm->width, 256);
  EXPECT_EQ(pm->height, 192);
  // Every alpha byte is 255.
  for (size_t i = 3; i < pm->rgba.size(); i += 4) ASSERT_EQ(pm->rgba[i], 255);
  const std::uint8_t* corner = pm->At(10, 10);
  // The corner shows the background's blue and the centre the bush's green, each within 12 levels.
  EXPECT_NEAR(corner[2], kBgColour.b, 12);
  const std::uint8_t* centre = pm->At(128, 96);
  EXPECT_NEAR(centre[1], kBushColour.g, 12);
  EXPECT_NEAR(centre[2], 0, 12);
  // Masked loading, as the saves browser does, shows every pixel.
  plat::ImageRef shown = plat::LoadImage(Docs("data/th.png"), plat::kMasked);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->Solid(0, 10, 10));
}

// The editor tells the player when the garden file could not be written.
TEST_F(GardenFileTest, AFailedSaveSaysWhyAndChangesNothing) {
  Place(kBush, 300, 300);
  // A successful save returns 0 and leaves saveFailure empty.
  EXPECT_EQ(garden->SaveObjects("Fine", "data/fine"), 0);
  EXPECT_EQ(garden->saveFailure, "");

  // A folder where the garden file goes: it can't be replaced.
  ASSERT_TRUE(plat::CreateDir(Docs("data/blocked.sav")));
  Write("data/blocked.ol", "");
  EXPECT_EQ(garden->SaveObjects("Blocked", "data/blocked"), 1);
  EXPECT_EQ(garden->saveFailure, std::strerror(EISDIR));
  // The .ol file stays, the .png is never written, the garden keeps its object, and no file with
  // ".tmp" in its name remains.
  EXPECT_EQ(plat::FileType(Docs("data/blocked.ol")), plat::kFileRegular) << "still sent";
  EXPECT_EQ(plat::FileType(Docs("data/blocked.png")), plat::kFileNone);
  EXPECT_EQ(garden->objects.size(), 1u);
  auto entries = plat::ReadDir(Docs("data")).value_or(std::vector<std::string>{});
  for (const auto& e : entries) EXPECT_EQ(e.find(".tmp"), std::string::npos) << e;

  // The next successful save clears saveFailure again.
  EXPECT_EQ(garden->SaveObjects("Fine again", "data/fine"), 0);
  EXPECT_EQ(garden->saveFailure, "");
}

TEST_F(GardenFileTest, AFailedWriteKeepsTheOldFiles) {
  Write("data/old.sav", "Old\r\ngfx/backgrounds/park\r\n0\r\n");
  Write("data/old.png", "old picture");
  Place(kBush, 300, 300);
  // Files may not grow past 8 bytes: both new files fail to be written.
  struct rlimit saved;
  // The file-size limit is lowered to 8 bytes, so both new files are larger than the limit.
  // SIGXFSZ is ignored so the over-limit writes fail with an error instead of ending the process.
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit tiny = saved;
  tiny.rlim_cur = 8;
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &tiny);
  // The error output goes to a pipe, which the limit does not touch.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // stderr is flushed before the swap so text buffered earlier doesn't land in the pipe.
  fflush(stderr);
  const int savedErr = dup(2);
  dup2(fds[1], 2);
  garden->SaveObjects("New", "data/old");
  // A second flush pushes the save's messages into the pipe before stderr is put back.
  fflush(stderr);
  dup2(savedErr, 2);
  close(savedErr);
  // With descriptor 2 restored and the pipe's write end closed, no writer remains, so the read
  // loop below ends at end-of-file instead of blocking.
  close(fds[1]);
  // The limit and the signal handler are put back before anything else writes a file.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  std::string errors;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) errors.append(buf, n);
  close(fds[0]);

  EXPECT_EQ(Read("data/old.sav"), "Old\r\ngfx/backgrounds/park\r\n0\r\n");
  EXPECT_EQ(Read("data/old.png"), "old picture");
  // A message is written for each of the two files that failed.
  EXPECT_NE(errors.find("old.sav"), std::string::npos) << errors;
  EXPECT_NE(errors.find("old.png"), std::string::npos) << errors;
  // No temporary files are left behind.
  auto entries = plat::ReadDir(Docs("data")).value_or(std::vector<std::string>{});
  for (const auto& e : entries) {
    EXPECT_TRUE(e == "." || e == ".." || e.rfind("old.", 0) == 0) << e;
  }
  // The four entries are ".", ".." and the two old files, so nothing new was left in the folder.
  EXPECT_EQ(entries.size(), 4u);
}

}  // namespace
}  // namespace gardentest
