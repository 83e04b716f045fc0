// A garden on an offscreen display with fixture brushes painted into a
// temporary resource folder, a synthetic layout and recorded effects.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/globals.h"
#include "garden/background.h"
#include "garden/garden.h"
#include "garden/palette.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "saves/saves_manager.h"
#include "sound/sound_engine.h"
#include "support/screen.h"

namespace gardentest {

// Keeps every effect asked for, with whether effects were on.
class RecordingSoundEngine : public TSoundEngine {
 public:
  std::vector<std::pair<std::string, int>> played;
  void PlaySfx(const std::string& name) override { played.emplace_back(name, effectsEnabled); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& p : played) names.push_back(p.first);
    return names;
  }
};

struct Colour {
  std::uint8_t r, g, b, a;
};

inline std::vector<std::uint8_t> Filled(int w, int h, Colour c) {
  return testsupport::SolidRgba(w, h, {c.r, c.g, c.b, c.a});
}

// Fixture brushes, all solid rectangles (masks equal to the pictures) unless
// noted. Ids follow the game's ranges so each plays its own effect.
enum FixtureId : int {
  kFigure = 1,     // 30x50
  kFountainA = 5,  // 80x80
  kFountainB = 6,  // 80x80
  kBush = 8,       // 101x61, odd sizes
  kSmallBush = 9,  // 40x40, shadow 80x40 reaching right
  kBroken = 10,    // no files at all
  kCornered = 11,  // 40x40 picture with a transparent top-left quarter
  kFlower = 21,    // 20x20
  kTile1 = 1000,   // 60x30 path ring 1000 -> 1001 -> 1002 -> 1000
  kTile2 = 1001,
  kTile3 = 1002,
};

constexpr Colour kBushColour{0, 160, 0, 255};
constexpr Colour kTileColour{200, 200, 0, 255};
constexpr Colour kBgColour{0, 0, 200, 255};

inline std::string NoSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// The garden's globals (sound engine, saves, palette, layouts, garden) made
// fresh for a test, with the clock and messages hooked.
class GardenGlobalsTest : public testsupport::ScreenTest {
 protected:
  // Hooks the clock at now and points bundleDir at bundle; the globals are
  // made later, by CreateGlobals, once the folder holds what they load.
  void BeginGarden(std::uint32_t now, const std::string& bundle) {
    testsupport::ScreenTest::SetUp();
    now_ = now;
    plat::SetClockHook([this] { return now_; });
    plat::SetMessageHook([this](const std::string& m) { messages_.push_back(m); });
    savedBundle_ = bundleDir;
    savedDocs_ = myDocsFolder;
    bundleDir = bundle;
  }

  void CreateGlobals() {
    sound_ = new RecordingSoundEngine();
    soundEngine = sound_;
    savesMgr = new TSavesManager();
    palette = new TPalette();
    bgManager = new TBgManager();
    garden = new TGarden();
  }

  void TearDown() override {
    delete garden;
    delete bgManager;
    delete palette;
    delete savesMgr;
    delete sound_;
    garden = nullptr;
    bgManager = nullptr;
    palette = nullptr;
    savesMgr = nullptr;
    soundEngine = nullptr;
    bundleDir = savedBundle_;
    myDocsFolder = savedDocs_;
    plat::SetMessageHook(nullptr);
    plat::SetClockHook(nullptr);
    testsupport::ScreenTest::TearDown();
  }

  TBrush* Brush(int id) {
    for (auto& b : palette->brushes)
      if (b->id == id) return b.get();
    return nullptr;
  }

  std::uint32_t now_ = 0;
  std::vector<std::string> messages_;
  RecordingSoundEngine* sound_ = nullptr;
  std::string savedBundle_, savedDocs_;
};

class GardenTest : public GardenGlobalsTest {
 protected:
  void SetUp() override {
    BeginGarden(100000, testsupport::MakeTempDir());  // ends in "/"
    myDocsFolder = NoSlash(testsupport::MakeTempDir());
    plat::CreateDirs(myDocsFolder + "/data");
    PaintBrushes();
    CreateGlobals();
    RegisterBrushes();
    InstallLayout();
    messages_.clear();
  }

  void WriteBrush(const std::string& name, int w, int h, Colour c, bool path, int shadowW = 0) {
    const std::string base = bundleDir + "gfx/brushes/" + name;
    testsupport::WritePng(base + ".png", w, h, Filled(w, h, c));
    if (path) return;
    const int sw = shadowW ? shadowW : w;
    testsupport::WritePng(base + "-sh.png", sw, h, Filled(sw, h, {0, 0, 0, 128}));
    testsupport::WritePng(base + "-col.png", w, h, Filled(w, h, {255, 255, 255, 255}));
  }

  void PaintBrushes() {
    plat::CreateDirs(bundleDir + "gfx/brushes");
    WriteBrush("figure", 30, 50, {200, 0, 0, 255}, false);
    WriteBrush("fountainA", 80, 80, {0, 200, 200, 255}, false);
    WriteBrush("fountainB", 80, 80, {0, 100, 200, 255}, false);
    WriteBrush("bush", 101, 61, kBushColour, false);
    WriteBrush("smallBush", 40, 40, {0, 90, 0, 255}, false, 80);
    WriteBrush("flower", 20, 20, {250, 100, 200, 255}, false);
    WriteBrush("tile1", 60, 30, kTileColour, true);
    WriteBrush("tile2", 60, 30, kTileColour, true);
    WriteBrush("tile3", 60, 30, kTileColour, true);
    // Transparent top-left quarter in the picture; a full mask.
    std::vector<std::uint8_t> px = Filled(40, 40, {120, 60, 0, 255});
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) px[(static_cast<size_t>(y) * 40 + x) * 4 + 3] = 0;
    const std::string base = bundleDir + "gfx/brushes/cornered";
    testsupport::WritePng(base + ".png", 40, 40, px);
    testsupport::WritePng(base + "-sh.png", 40, 40, Filled(40, 40, {0, 0, 0, 128}));
    testsupport::WritePng(base + "-col.png", 40, 40, Filled(40, 40, {255, 255, 255, 255}));
  }

  void RegisterBrushes() {
    palette->addBrush("gfx/brushes/figure", kFigure, Figure, 0, 0);
    palette->addBrush("gfx/brushes/fountainA", kFountainA, Fountain, 0, 0);
    palette->addBrush("gfx/brushes/fountainB", kFountainB, Fountain, 0, 0);
    palette->addBrush("gfx/brushes/bush", kBush, Plant, 0, 0);
    palette->addBrush("gfx/brushes/smallBush", kSmallBush, Plant, 0, 0);
    palette->addBrush("gfx/brushes/missing", kBroken, Plant, 0, 0);
    palette->addBrush("gfx/brushes/cornered", kCornered, Plant, 0, 0);
    palette->addBrush("gfx/brushes/flower", kFlower, Flower, 0, 0);
    palette->addBrush("gfx/brushes/tile1", kTile1, Path, kTile2, 0);
    palette->addBrush("gfx/brushes/tile2", kTile2, Path, kTile3, 0);
    palette->addBrush("gfx/brushes/tile3", kTile3, Path, kTile1, 0);
  }

  // A registered layout whose scene is plain blue and whose mask forbids
  // the square (0,0)-(99,99).
  void InstallLayout() {
    const std::string dir = bundleDir + "gfx/backgrounds/park";
    plat::CreateDirs(dir);
    for (const char* f : {"/1.jpg", "/2.jpg", "/3.jpg"}) {
      plat::Pixmap pm;
      pm.width = plat::kScreenWidth;
      pm.height = plat::kScreenHeight;
      pm.rgba = Filled(pm.width, pm.height, kBgColour);
      plat::SavePixmapJPEG(pm, dir + f, 95);
    }
    std::vector<std::uint8_t> mask = Filled(plat::kScreenWidth, plat::kScreenHeight, {0, 0, 0, 0});
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        mask[(static_cast<size_t>(y) * plat::kScreenWidth + x) * 4 + 3] = 255;
    testsupport::WritePng(dir + "/mask.png", plat::kScreenWidth, plat::kScreenHeight, mask);
    bgManager->AddBackground("gfx/backgrounds/park");
  }

  // One frame: the mouse where given, then the garden's input.
  int Frame(int x, int y) {
    testsupport::PushMouseMove(x, y);
    return garden->StateCheck();
  }
  void Press(int x, int y, int button = plat::kMouseLeft) {
    testsupport::PushMouseMove(x, y);
    testsupport::PushMouseButton(button, true);
  }
  void Release(int button = plat::kMouseLeft) { testsupport::PushMouseButton(button, false); }
  // A full click: press, one frame, release, one frame.
  void Click(int x, int y, int button = plat::kMouseLeft) {
    Press(x, y, button);
    garden->StateCheck();
    Release(button);
    garden->StateCheck();
  }
  void Place(int id, int x, int y) {
    palette->selectBrush(id);
    garden->AddObject(x, y);
  }
  void Advance(int ms) { now_ += static_cast<std::uint32_t>(ms); }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const TObject& o : garden->objects) ids.push_back(o.brush->id);
    return ids;
  }
};

}  // namespace gardentest
