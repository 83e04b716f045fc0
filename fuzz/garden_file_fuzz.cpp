// The garden file reader on arbitrary bytes: gallery downloads are outside
// input. No message box may appear (one in full screen ends the game), and
// the garden must come out in depth order, within its object bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/globals.h"
#include "garden/background.h"
#include "garden/garden.h"
#include "garden/garden_text.h"
#include "garden/palette.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "saves/saves_manager.h"
#include "sound/sound_engine.h"

namespace {

// An opaque white w by h image: every RGBA byte is 255.
plat::ImageRef Solid(int w, int h) {
  plat::Pixmap pm;
  pm.width = w;
  pm.height = h;
  pm.hasAlpha = true;
  pm.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
  return plat::ImageFromPixmap(pm);
}

void AddBrush(int id, int kind, int alternateId, int w, int h) {
  auto b = std::make_unique<TBrush>();
  b->id = id;
  b->kind = kind;
  b->alternateId = alternateId;
  b->image = Solid(w, h);
  // Path brushes get an empty shadow and use their own image as the mask; the other kinds get
  // separate solid images.
  b->shadow = kind == Path ? plat::CreateEmptyImage() : Solid(w, h);
  b->mask = kind == Path ? b->image : Solid(w, h);
  palette->brushes.push_back(std::move(b));
}

void WriteLayout(const std::string& path) {
  const std::string dir = bundleDir + path;
  plat::CreateDirs(dir);
  plat::Pixmap pm;
  pm.width = pm.height = 8;
  pm.rgba.assign(8 * 8 * 4, 200);
  // Each background folder gets three 8 by 8 grey JPEGs and a mask PNG, written before
  // AddBackground is called on it.
  for (const char* f : {"/1.jpg", "/2.jpg", "/3.jpg"}) plat::SavePixmapJPEG(pm, dir + f, 80);
  pm.hasAlpha = true;
  plat::SavePixmapPNG(pm, dir + "/mask.png", 1);
}

void SetUpOnce() {
  // The final 0 keeps any driver already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  char bundle[] = "/tmp/floravia-fuzz-bundle-XXXXXX";
  char docs[] = "/tmp/floravia-fuzz-docs-XXXXXX";
  if (!mkdtemp(bundle) || !mkdtemp(docs)) std::abort();
  bundleDir = std::string(bundle) + "/";
  myDocsFolder = docs;
  plat::CreateDirs(myDocsFolder + "/data");
  // Any message becomes a trap, so a message box shows up as a crash that the fuzzer reports.
  plat::SetMessageHook([](const std::string&) { __builtin_trap(); });

  // All these globals exist before LoadObjects first runs.
  soundEngine = new TSoundEngine();
  savesMgr = new TSavesManager();
  palette = new TPalette();
  bgManager = new TBgManager();
  garden = new TGarden();
  WriteLayout("gfx/backgrounds/park");
  WriteLayout("gfx/backgrounds/plac");
  bgManager->AddBackground("gfx/backgrounds/park");
  bgManager->AddBackground("gfx/backgrounds/plac");
  AddBrush(1, Figure, 0, 31, 51);
  AddBrush(5, Fountain, 0, 80, 81);
  AddBrush(8, Plant, 0, 101, 61);
  AddBrush(21, Flower, 0, 20, 19);
  // Brushes 1000 and 1001 name each other as alternates.
  AddBrush(1000, Path, 1001, 60, 30);
  AddBrush(1001, Path, 1000, 61, 31);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The comma expression runs SetUpOnce only on the first call, as the initialiser of a
  // function-local static.
  static bool ready = (SetUpOnce(), true);
  (void)ready;
  const std::string file = myDocsFolder + "/data/temp";
  if (!plat::WriteWholeFile(file, std::string(reinterpret_cast<const char*>(data), size))) {
    std::abort();
  }
  // Names the file written above, without its myDocsFolder prefix.
  garden->LoadObjects("data/temp");
  // Loading must leave no current palette entry, effects at 1 and the grass index between 0 and 2.
  if (palette->current || soundEngine->effectsEnabled != 1) __builtin_trap();
  if (bgManager->grassIndex < 0 || bgManager->grassIndex > 2) __builtin_trap();
  if (garden->objects.size() > kGardenFileMaxObjects) __builtin_trap();
  // No neighbouring pair may be out of order, which shows the whole list is sorted.
  for (std::size_t i = 1; i < garden->objects.size(); ++i) {
    if (TObject::CompareObjects(garden->objects[i - 1], garden->objects[i]) > 0) __builtin_trap();
  }
  // What was read writes back without overflow.
  for (const TObject& o : garden->objects) {
    // Stores to volatile locals keep the centre calls from being optimised away, so their
    // arithmetic still runs on every object.
    volatile int cx = o.CentreX();
    volatile int cy = o.CentreY();
    (void)cx;
    (void)cy;
  }
  return 0;
}
