// A garden of 2,000 objects made of the game's own brushes: placing one
// more object, drawing a frame of it, and loading its garden file; the
// editor's frames over up to 40,000 objects; and loading files of up to
// the objects read in the worst order, and one of millions past them.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "bench_support.h"
#include "common/globals.h"
#include "garden/background.h"
#include "garden/garden.h"
#include "garden/garden_layer.h"
#include "garden/garden_text.h"
#include "garden/palette.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "saves/saves_manager.h"
#include "sound/sound_engine.h"

namespace {

constexpr int kObjects = 2000;

// n objects of a mix of kinds spread over the screen, every rule ignored
// as a loaded file would.
void Spread(int n) {
  const int ids[] = {1000, 1000, 21, 26, 21, 8, 32, 1, 26, 5};
  for (int i = 0; i < n; ++i) {
    palette->selectBrush(ids[i % 10]);
    garden->AddObject(plat::Rand(0, 1023), plat::Rand(0, 767));
  }
}

struct World {
  World() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    bundleDir = FLORAVIA_RES_DIR;
    char docs[] = "/tmp/floravia-bench-XXXXXX";
    if (!mkdtemp(docs)) std::abort();
    myDocsFolder = docs;
    plat::CreateDirs(myDocsFolder + "/data");
    plat::OpenDisplay(plat::kScreenWidth, plat::kScreenHeight, 0, 60);
    soundEngine = new TSoundEngine();
    savesMgr = new TSavesManager();
    palette = new TPalette();
    bgManager = new TBgManager();
    garden = new TGarden();
    bgManager->AddBackground("gfx/backgrounds/park");
    soundEngine->AddSfx("sfx/droga.ogg", "droga");
    soundEngine->AddSfx("sfx/kwiatki.ogg", "kwiatek");
    soundEngine->AddSfx("sfx/krzaczki.ogg", "krzaczek");
    soundEngine->AddSfx("sfx/krzew.ogg", "krzew");
    soundEngine->AddSfx("sfx/krasnal.ogg", "krasnal");
    soundEngine->AddSfx("sfx/fontanna1.ogg", "fontanna1");
    palette->addBrush("gfx/brushes/kamyki1", 1000, Path, 0, 0);
    palette->addBrush("gfx/brushes/bukiet1", 21, Flower, 0, 0);
    palette->addBrush("gfx/brushes/kwiat3", 26, Flower, 0, 0);
    palette->addBrush("gfx/brushes/drzewko6", 8, Plant, 0, 0);
    palette->addBrush("gfx/brushes/krzew1", 32, Plant, 0, 0);
    palette->addBrush("gfx/brushes/krasnal3", 1, Figure, 0, 0);
    palette->addBrush("gfx/brushes/fontanna3", 5, Fountain, 0, 0);
    palette->addBrush("gfx/brushes/drzewko4", 14, Plant, 0, 0);  // the largest picture
    plat::SeedRnd(7);
    Spread(kObjects);
    palette->selectBrush(0);
    garden->SaveObjects("Bench", "data/bench");
  }
};

World& TheWorld() {
  static World world;
  return world;
}

// CanDraw over the whole garden, then the sorted insertion; the object is
// taken out again untimed so the garden stays at 2,000.
void BM_PlaceObject(benchmark::State& state) {
  TheWorld();
  const int id = static_cast<int>(state.range(0));
  palette->selectBrush(id);
  TBrush* b = palette->current;
  int n = 0;
  for (auto _ : state) {
    const int x = 40 + (n * 97) % 940;
    const int y = 40 + (n * 61) % 680;
    ++n;
    state.PauseTiming();
    bench::MoveMouse(x, y);
    state.ResumeTiming();
    benchmark::DoNotOptimize(garden->CanDraw(b));
    garden->AddObject(x, y);
    state.PauseTiming();
    for (auto it = garden->objects.begin(); it != garden->objects.end(); ++it) {
      if (it->brush == b && it->CentreX() == x && it->CentreY() == y) {
        garden->objects.erase(it);
        break;
      }
    }
    state.ResumeTiming();
  }
  palette->selectBrush(0);
}
BENCHMARK(BM_PlaceObject)
    ->Arg(21)    // flower: stops at the first blocking object
    ->Arg(1)     // figure
    ->Arg(5)     // fountain: tests every object under it
    ->Arg(1000)  // path tile: only the layout mask
    ->Unit(benchmark::kMicrosecond);

// The layout and every object, finished on the GPU (one pixel read back).
void BM_DrawGardenFrame(benchmark::State& state) {
  TheWorld();
  for (auto _ : state) {
    plat::Cls();
    bgManager->DrawBackground();
    garden->DrawObjects();
    benchmark::DoNotOptimize(plat::GrabPixmap(0, 0, 1, 1));
  }
}
BENCHMARK(BM_DrawGardenFrame)->Unit(benchmark::kMillisecond);

// The same frame without objects, to tell the objects' share.
void BM_DrawLayoutOnly(benchmark::State& state) {
  TheWorld();
  for (auto _ : state) {
    plat::Cls();
    bgManager->DrawBackground();
    benchmark::DoNotOptimize(plat::GrabPixmap(0, 0, 1, 1));
  }
}
BENCHMARK(BM_DrawLayoutOnly)->Unit(benchmark::kMillisecond);

// Every object of a garden drawn whole, as in the first frame after a load:
// n objects in place of the garden's own, spread (range 1 = 0) or all of
// them the largest tree on one spot (1), the worst a file can pile up.
void BM_DrawObjectsFrame(benchmark::State& state) {
  TheWorld();
  const int n = static_cast<int>(state.range(0));
  std::vector<TObject> kept;
  kept.swap(garden->objects);
  plat::SeedRnd(11);
  if (state.range(1) == 0) {
    Spread(n);
  } else {
    palette->selectBrush(14);
    for (int i = 0; i < n; ++i) garden->AddObject(512, 400);
  }
  palette->selectBrush(0);
  for (auto _ : state) {
    plat::Cls();
    bgManager->DrawBackground();
    garden->DrawObjects();
    benchmark::DoNotOptimize(plat::GrabPixmap(0, 0, 1, 1));
  }
  garden->objects.swap(kept);
}
BENCHMARK(BM_DrawObjectsFrame)->ArgsProduct({{1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);

// The editor's frame over n objects, the layout and the objects kept as one
// picture (DrawGardenScene): range 1 = 0, nothing changed; 1, one flower
// comes or goes amid n spread objects, as while painting; 2, one tree comes
// or goes on a pile of n of them, what a file alone can hold. The spread
// garden's frames within 16.7 ms bound the objects a garden file may
// bring (kGardenFileMaxObjects).
void BM_EditorFrame(benchmark::State& state) {
  TheWorld();
  const int n = static_cast<int>(state.range(0));
  const int what = static_cast<int>(state.range(1));
  std::vector<TObject> kept;
  kept.swap(garden->objects);
  plat::SeedRnd(11);
  if (what == 2) {
    palette->selectBrush(14);
    for (int i = 0; i < n; ++i) garden->AddObject(512, 400);
  } else {
    Spread(n);
  }
  palette->selectBrush(what == 2 ? 14 : 26);
  TBrush* toggled = palette->current;
  DropGardenLayer();
  plat::SetColor(255, 255, 255);
  DrawGardenScene();
  bool added = false;
  for (auto _ : state) {
    if (what != 0) {
      state.PauseTiming();
      if (!added) {
        garden->AddObject(512, 400);
      } else {
        auto& all = garden->objects;
        auto it = std::find_if(all.rbegin(), all.rend(), [&](const TObject& o) {
          return o.brush == toggled && o.CentreX() == 512 && o.CentreY() == 400;
        });
        all.erase(std::next(it).base());
      }
      added = !added;
      state.ResumeTiming();
    }
    DrawGardenScene();
    benchmark::DoNotOptimize(plat::GrabPixmap(0, 0, 1, 1));
  }
  palette->selectBrush(0);
  DropGardenLayer();
  garden->objects.swap(kept);
}
BENCHMARK(BM_EditorFrame)
    ->ArgsProduct({{2500, 10000, 20000, 40000}, {0, 1}})
    ->Args({2500, 2})
    ->Args({10000, 2})
    ->Unit(benchmark::kMillisecond);

// Reading the file back, layout and grass pictures included.
void BM_LoadGardenFile(benchmark::State& state) {
  TheWorld();
  for (auto _ : state) {
    garden->LoadObjects("data/bench.sav");
    if (garden->objects.size() != kObjects) state.SkipWithError("garden not restored");
  }
}
BENCHMARK(BM_LoadGardenFile)->Unit(benchmark::kMillisecond);

// A hostile garden file: n objects in reverse depth order, each of which
// would go to the front of the list if placed one at a time.
void BM_LoadReversedGardenFile(benchmark::State& state) {
  TheWorld();
  const int n = static_cast<int>(state.range(0));
  std::string text = "Reversed\r\ngfx/backgrounds/park\r\n0\r\n";
  for (int i = n; i > 0; --i) text += "32?500?" + std::to_string(i) + "\r\n";
  plat::WriteWholeFile(myDocsFolder + "/data/reversed.sav", text);
  for (auto _ : state) {
    garden->LoadObjects("data/reversed.sav");
    if (static_cast<int>(garden->objects.size()) != n) state.SkipWithError("objects lost");
  }
  state.SetComplexityN(n);
  garden->RemoveObjects(1);
}
BENCHMARK(BM_LoadReversedGardenFile)
    ->RangeMultiplier(2)
    ->Range(625, kGardenFileMaxObjects)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A garden file far past the objects read: 4.2 million object lines (43
// MB), of which the first kGardenFileMaxObjects are placed.
void BM_LoadGardenFilePastItsBound(benchmark::State& state) {
  TheWorld();
  std::string text = "Bomb\r\ngfx/backgrounds/park\r\n0\r\n";
  for (int i = 0; i < 4200000; ++i) text += "32?500?400\r\n";
  plat::WriteWholeFile(myDocsFolder + "/data/bomb.sav", text);
  text.clear();
  for (auto _ : state) {
    garden->LoadObjects("data/bomb.sav");
    if (garden->objects.size() != kGardenFileMaxObjects) state.SkipWithError("not its bound");
  }
  garden->RemoveObjects(1);
  plat::DeleteFile(myDocsFolder + "/data/bomb.sav");
}
BENCHMARK(BM_LoadGardenFilePastItsBound)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
