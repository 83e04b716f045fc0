// Frame time for N alpha-blended textured sprites: our batched GL layer
// against SDL's own 2-D renderer (SDL_RenderCopy), offscreen, same run;
// all from one texture, and from many textures in turn as a garden's
// objects are drawn.
// Each frame is cleared, drawn, and read back by one pixel so the GPU work
// is finished inside the timing. Both sides sample the nearest texel (SDL's
// default scale quality), so they do the same work per pixel.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx.h"

namespace {

constexpr int kSprite = 64;

// Texture t of several: the same shape in its own colour.
plat::Pixmap SpritePixels(int t = 0) {
  plat::Pixmap pm;
  pm.width = pm.height = kSprite;
  pm.hasAlpha = true;
  pm.rgba.resize(kSprite * kSprite * 4);
  for (int y = 0; y < kSprite; ++y)
    for (int x = 0; x < kSprite; ++x) {
      float d = std::hypot(x - kSprite / 2.0f, y - kSprite / 2.0f) / (kSprite / 2.0f);
      std::uint8_t* p = pm.At(x, y);
      p[0] = static_cast<std::uint8_t>(40 + x * 3);
      p[1] = static_cast<std::uint8_t>(200 - y * 2);
      p[2] = static_cast<std::uint8_t>(90 + t * 2);
      p[3] = static_cast<std::uint8_t>(d >= 1 ? 0 : 255 * (1 - d));
    }
  return pm;
}

struct Pos {
  float x, y;
};

std::vector<Pos> Positions(int n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> rx(-kSprite / 2.0f, 1024), ry(-kSprite / 2.0f, 768);
  std::vector<Pos> pos(n);
  for (auto& p : pos) p = {rx(rng), ry(rng)};
  return pos;
}

void BM_Ours(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int textures = static_cast<int>(state.range(1));
  plat::DisplayHandle h = plat::OpenDisplay(1024, 768, 0, 60);
  if (!h) {
    state.SkipWithError("no display");
    return;
  }
  std::vector<plat::ImageRef> sprites;
  for (int t = 0; t < textures; ++t) {
    sprites.push_back(plat::ImageFromPixmap(SpritePixels(t), plat::kNoImageFlags));
  }
  auto pos = Positions(n);
  plat::SetBlend(plat::Blend::Alpha);
  auto frame = [&] {
    plat::Cls();
    for (size_t i = 0; i < pos.size(); ++i) {
      plat::DrawImage(sprites[i % sprites.size()], pos[i].x, pos[i].y);
    }
    benchmark::DoNotOptimize(plat::GrabPixmap(0, 0, 1, 1));
  };
  // The driver compiles its shaders on the first frames: keep that out.
  for (int i = 0; i < 3; ++i) frame();
  for (auto _ : state) frame();
  state.counters["sprites"] = n;
  plat::CloseDisplay(h);
}

void BM_SdlRenderer(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int textures = static_cast<int>(state.range(1));
  SDL_Window* window =
      SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768, 0);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!renderer) {
    if (window) SDL_DestroyWindow(window);
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(renderer, &info);
  state.SetLabel(info.name);
  std::vector<SDL_Texture*> texturesMade;
  for (int t = 0; t < textures; ++t) {
    plat::Pixmap pm = SpritePixels(t);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pm.rgba.data(), kSprite, kSprite, 32,
                                                              kSprite * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    texturesMade.push_back(texture);
  }
  auto pos = Positions(n);
  std::uint32_t pixel = 0;
  SDL_Rect one{0, 0, 1, 1};
  auto frame = [&] {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (size_t i = 0; i < pos.size(); ++i) {
      SDL_FRect dst{pos[i].x, pos[i].y, static_cast<float>(kSprite), static_cast<float>(kSprite)};
      SDL_RenderCopyF(renderer, texturesMade[i % texturesMade.size()], nullptr, &dst);
    }
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
  };
  for (int i = 0; i < 3; ++i) frame();
  for (auto _ : state) frame();
  state.counters["sprites"] = n;
  for (SDL_Texture* t : texturesMade) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
}

// Sprites, textures.
void SpriteArgs(benchmark::internal::Benchmark* b) {
  for (int textures : {1, 64}) {
    for (int n : {100, 500, 2000}) b->Args({n, textures});
  }
}
BENCHMARK(BM_Ours)->Apply(SpriteArgs)->UseRealTime()->Repetitions(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlRenderer)
    ->Apply(SpriteArgs)
    ->UseRealTime()
    ->Repetitions(6)
    ->Unit(benchmark::kMillisecond);

// Console output as usual, plus the real time per frame kept for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      // The best of the repetitions: other processes only ever add time.
      std::string name = r.run_name.function_name + "/" + r.run_name.args;
      double t = r.GetAdjustedRealTime();
      auto it = times.find(name);
      if (it == times.end() || t < it->second) times[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  // Repetitions of both sides interleaved, so a busy spell of the machine
  // hits both alike; the best repetition of each counts.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nsprites  textures  ours ms/frame  SDL ms/frame  ours/SDL\n");
  bool met = true;
  for (int textures : {1, 64}) {
    for (int n : {100, 500, 2000}) {
      std::string suffix = "/" + std::to_string(n) + "/" + std::to_string(textures);
      auto ours = reporter.times.find("BM_Ours" + suffix);
      auto sdl = reporter.times.find("BM_SdlRenderer" + suffix);
      if (ours == reporter.times.end() || sdl == reporter.times.end()) continue;
      double ratio = ours->second / sdl->second;
      met = met && ratio <= 1.0;
      std::printf("%7d  %8d  %13.3f  %12.3f  %8.2f\n", n, textures, ours->second, sdl->second,
                  ratio);
    }
  }
  std::printf("target ours/SDL <= 1 for every N: %s\n", met ? "met" : "NOT met");
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
